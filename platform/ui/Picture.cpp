/*
 * Finds bundle pictures by name, decodes them and keeps the results in one process-wide map under
 * a mutex. Copies of a picture share one immutable bitmap, so passing them around is cheap.
 */
#include "platform/ui/Picture.h"

#include <map>
#include <mutex>

#include "platform/store/Sandbox.h"

namespace zorbe::platform {
namespace {

std::mutex cacheMutex;
std::map<std::string, Picture>& cache() {
  static std::map<std::string, Picture> pictures;
  return pictures;
}

// The bundle's own folder is searched before the default one, so its file wins when both have the
// name. "nav" becomes "nav.png", while "close.png" stays as it is.
std::filesystem::path findPicture(const std::string& name) {
  std::string file = std::filesystem::path(name).has_extension() ? name : name + ".png";
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  if (auto bundle = Sandbox::bundle(); !bundle.empty()) folders.push_back(bundle / "images");
  folders.push_back(std::filesystem::path(ZORBE_DEFAULT_BUNDLE_DIR) / "images");
  for (const auto& folder : folders) {
    auto path = folder / file;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

}  // namespace

Picture Picture::named(const std::string& name) {
  {
    std::lock_guard lock(cacheMutex);
    if (auto it = cache().find(name); it != cache().end()) return it->second;
  }
  // The lock is not held while the file is read, so other names can be looked up meanwhile.
  Picture picture;
  picture.name_ = name;
  if (auto path = findPicture(name); !path.empty()) {
    // "name@2x.png" pictures are drawn at scale 2.
    double scale = path.stem().string().ends_with("@2x") ? 2 : 1;
    if (auto image = Image::readFile(path, scale)) {
      picture.size_ = image->size();
      picture.bitmap_ = std::make_shared<const Image>(std::move(*image));
    }
  }
  std::lock_guard lock(cacheMutex);
  // A missing picture is cached too, so a file added later is not seen until clearCache. emplace
  // leaves an entry that another thread stored first.
  cache().emplace(name, picture);
  return picture;
}

Picture Picture::fromImage(Image image, std::string name) {
  Picture picture;
  picture.name_ = std::move(name);
  // The size has to be read before the image is moved from.
  picture.size_ = image.size();
  picture.bitmap_ = std::make_shared<const Image>(std::move(image));
  return picture;
}

Picture Picture::placeholder(const std::string& name, Size size) {
  Picture picture;
  picture.name_ = name;
  picture.size_ = size;
  return picture;
}

Picture Picture::resizableWithCapInsets(EdgeInsets insets) const {
  Picture copy = *this;
  copy.capInsets_ = insets;
  return copy;
}

void Picture::clearCache() {
  std::lock_guard lock(cacheMutex);
  cache().clear();
}

}  // namespace zorbe::platform
