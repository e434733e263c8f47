#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zorbe::platform {

// The picture download cache of the process: image views and buttons show a placeholder and, once
// the picture at an address has arrived, that picture. A picture is fetched once per address: a
// kept picture comes at once, and whoever asks while its download is on its way waits for that
// download. Only 2xx replies that decode as pictures are kept (a failed load keeps the placeholder
// and is tried again the next time). A view asked to show another address meanwhile (or none, an
// empty address) keeps the later one. Main thread for the calls; the downloads run on the global
// queue.
class ImageDownloadCache {
 public:
  static ImageDownloadCache& shared();

  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url, const Picture& placeholder,
                std::function<void(bool loaded)> done = {});
  void setImage(const std::shared_ptr<Button>& button, const std::string& url, const Picture& placeholder,
                std::function<void(bool loaded)> done = {});

  // The picture of an address, for `then` on the main thread (nullopt when it could not be loaded);
  // at once, on the calling thread, when it is kept already.
  void load(const std::string& url, std::function<void(std::optional<Image>)> then);
  // The kept picture of an address.
  std::optional<Image> cached(const std::string& url) const;
  // Tests: the addresses downloaded so far, in order, and forgetting every kept picture.
  std::vector<std::string> downloadedAddresses() const;
  void removeAll();

 private:
  void finish(const std::string& url, std::optional<Image> image);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Image> pictures_;
  // Those waiting for each download under way.
  std::unordered_map<std::string, std::vector<std::function<void(std::optional<Image>)>>> waiting_;
  std::vector<std::string> downloaded_;
  // The address each view was last asked to show, by the view's address.
  std::unordered_map<const void*, std::string> wanted_;
};

}  // namespace zorbe::platform
