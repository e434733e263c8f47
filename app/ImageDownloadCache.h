#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Picture.h"

namespace zorbe {

// The pictures of users downloaded during the run, kept in memory by address. Each address is
// downloaded once: a picture loaded already comes at once, and those who ask while its download is
// on its way wait for that download. A failed download is not kept, so a later request tries again.
class ImageDownloadCache {
 public:
  static ImageDownloadCache& shared();

  // `done` gets the picture on the main thread (a null picture when it could not be loaded); at
  // once, on the calling thread, when the picture is loaded already.
  void load(const std::string& address, std::function<void(const platform::Picture&)> done);
  // Shows `placeholder` in the view, then the picture of `address` when it arrives (while the view
  // still lives and no later call gave it another address). No address: the placeholder only.
  void show(const std::shared_ptr<platform::ImageView>& view, const std::optional<std::string>& address,
            const platform::Picture& placeholder);

  // Tests: the addresses downloaded so far, in order, and a fresh cache.
  std::vector<std::string> downloadedAddresses() const;
  void clear();

 private:
  struct Entry {
    std::optional<platform::Picture> picture;
    std::vector<std::function<void(const platform::Picture&)>> waiting;
  };
  void finish(const std::string& address, std::optional<platform::Picture> picture);

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> downloaded_;
  std::map<const platform::ImageView*, std::string> shownAddress_;
};

}  // namespace zorbe
