/*
 * Downloads pictures on a background queue and hands them to waiting callbacks on the main queue.
 * A request goes through load, which answers from memory, joins a running download or starts one;
 * finish then stores the result and calls those waiting. One mutex guards the maps and is released
 * before callbacks run, since show's callback takes it again.
 */
#include "app/ImageDownloadCache.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/image/Image.h"
#include "platform/net/HttpRequest.h"

namespace zorbe {

using platform::Picture;

ImageDownloadCache& ImageDownloadCache::shared() {
  static ImageDownloadCache cache;
  return cache;
}

void ImageDownloadCache::load(const std::string& address, std::function<void(const Picture&)> done) {
  {
    std::unique_lock lock(mutex_);
    auto& entry = entries_[address];
    if (entry.picture) {
      const Picture picture = *entry.picture;
      lock.unlock();
      if (done) done(picture);
      return;
    }
    // A non-empty waiting list is the mark of a running download, so even an empty callback is
    // queued; finish skips it.
    const bool downloading = !entry.waiting.empty();
    entry.waiting.push_back(std::move(done));
    if (downloading) return;
    // Noted when the download starts, so an address that fails and is asked for again is listed
    // twice.
    downloaded_.push_back(address);
  }
  platform::dispatchGlobal(platform::QueuePriority::Default, [this, address] {
    auto request = platform::HttpRequest::requestWithURL(address);
    request->startSynchronous();
    std::optional<Picture> picture;
    const int status = request->responseStatusCode();
    if (!request->error() && status >= 200 && status < 300) {
      if (auto image = platform::Image::decode(request->responseString())) {
        picture = Picture::fromImage(std::move(*image), address);
      }
    }
    platform::dispatchMain([this, address, picture] { finish(address, picture); });
  });
}

void ImageDownloadCache::finish(const std::string& address, std::optional<Picture> picture) {
  std::vector<std::function<void(const Picture&)>> waiting;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(address);
    // The entry is gone when clear() ran during the download; the result is then dropped.
    if (it == entries_.end()) return;
    waiting = std::move(it->second.waiting);
    if (picture) {
      it->second.picture = picture;
      it->second.waiting.clear();
    } else {
      // Erasing the entry makes the next load start a new download.
      entries_.erase(it);
    }
  }
  for (auto& done : waiting) {
    if (done) done(picture.value_or(Picture()));
  }
}

void ImageDownloadCache::show(const std::shared_ptr<platform::ImageView>& view,
                              const std::optional<std::string>& address, const Picture& placeholder) {
  if (!view) return;
  view->setImage(placeholder);
  {
    std::lock_guard lock(mutex_);
    if (address) {
      shownAddress_[view.get()] = *address;
    } else {
      shownAddress_.erase(view.get());
    }
  }
  if (!address) return;
  std::weak_ptr<platform::ImageView> weak = view;
  // The raw pointer serves only as a map key and is never dereferenced; the weak pointer tells
  // whether the view still lives.
  load(*address, [this, weak, key = view.get(), address = *address](const Picture& picture) {
    auto shown = weak.lock();
    {
      std::lock_guard lock(mutex_);
      auto it = shownAddress_.find(key);
      // If the view was given A and then B, a late A finds B here and is ignored.
      if (it == shownAddress_.end() || it->second != address) return;  // given another picture since
      shownAddress_.erase(it);
    }
    if (shown && !picture.isNull()) shown->setImage(picture);
  });
}

std::vector<std::string> ImageDownloadCache::downloadedAddresses() const {
  std::lock_guard lock(mutex_);
  return downloaded_;
}

void ImageDownloadCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  downloaded_.clear();
  shownAddress_.clear();
}

}  // namespace zorbe
