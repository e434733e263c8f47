#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/image/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zorbe::platform {

// The picture download cache of the process: image views and buttons show a placeholder and, once
// the picture at an address has arrived, that picture. A picture is fetched once per address; only
// 2xx replies that decode as pictures are kept (a failed load keeps the placeholder and is tried
// again the next time). A view asked to show another address meanwhile keeps the later one.
// Main thread for the view calls; the downloads run on the global queue.
class ImageDownloadCache {
 public:
  static ImageDownloadCache& shared();

  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url, const Picture& placeholder,
                std::function<void(bool loaded)> done = {});
  void setImage(const std::shared_ptr<Button>& button, const std::string& url, const Picture& placeholder,
                std::function<void(bool loaded)> done = {});

  // The kept picture of an address.
  std::optional<Image> cached(const std::string& url) const;
  // Forgets every kept picture (tests).
  void removeAll();

 private:
  void load(const std::string& url, std::function<void(std::optional<Image>)> then);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Image> pictures_;
  // The address each view was last asked to show, by the view's address.
  std::unordered_map<const void*, std::string> wanted_;
};

}  // namespace zorbe::platform
