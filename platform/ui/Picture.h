#pragma once

#include <memory>
#include <string>

#include "platform/image/Image.h"
#include "platform/ui/Geometry.h"

namespace zorbe::platform {

// A picture as the views hold it: a bundle picture by name, or a bitmap. A picture that the bundle
// lacks keeps its name (so screens and tests can still name it) with a zero size.
class Picture {
 public:
  Picture() = default;
  // The bundle picture `name` ("close.png", "nav" or "图标1.png"); looked up under the bundle's
  // "images" folder, with ".png" added when the name has no extension. Decoded once and cached.
  static Picture named(const std::string& name);
  static Picture fromImage(Image image, std::string name = {});
  // A named picture of a given size without pixels (layouts and tests).
  static Picture placeholder(const std::string& name, Size size);

  bool isNull() const { return name_.empty() && !bitmap_; }
  bool found() const { return bitmap_ != nullptr; }
  const std::string& name() const { return name_; }
  Size size() const { return size_; }
  const std::shared_ptr<const Image>& bitmap() const { return bitmap_; }

  // Stretchable pictures: the caps that are not stretched.
  EdgeInsets capInsets() const { return capInsets_; }
  Picture resizableWithCapInsets(EdgeInsets insets) const;

  bool operator==(const Picture& other) const {
    return name_ == other.name_ && bitmap_ == other.bitmap_ && size_ == other.size_;
  }

  // Tests: forget the cached bundle pictures.
  static void clearCache();

 private:
  std::string name_;
  Size size_;
  std::shared_ptr<const Image> bitmap_;
  EdgeInsets capInsets_;
};

}  // namespace zorbe::platform
