/*
 * Fetches pictures by address, keeps those that decode and hands them to callbacks, views and
 * buttons. load answers from the kept pictures or joins the list of waiters for the address; the
 * first waiter starts a download on the global queue, and finish, back on the main thread, stores
 * the result and calls the whole list. The setImage overloads build on load and check on arrival
 * that their target still wants that address. One mutex guards the maps and the list of addresses,
 * and it is released before callbacks run.
 */
#include "platform/ui/ImageDownloadCache.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/HttpRequest.h"

namespace zorbe::platform {

ImageDownloadCache& ImageDownloadCache::shared() {
  static ImageDownloadCache cache;
  return cache;
}

std::optional<Image> ImageDownloadCache::cached(const std::string& url) const {
  std::lock_guard lock(mutex_);
  auto it = pictures_.find(url);
  if (it == pictures_.end()) return std::nullopt;
  return it->second;
}

// Downloads under way are not stopped. With their waiters gone, finish drops the result, unless
// the address has been asked for again meanwhile.
void ImageDownloadCache::removeAll() {
  std::lock_guard lock(mutex_);
  pictures_.clear();
  wanted_.clear();
  waiting_.clear();
  downloaded_.clear();
}

std::vector<std::string> ImageDownloadCache::downloadedAddresses() const {
  std::lock_guard lock(mutex_);
  return downloaded_;
}

void ImageDownloadCache::load(const std::string& url, std::function<void(std::optional<Image>)> then) {
  if (url.empty()) {
    if (then) then(std::nullopt);
    return;
  }
  {
    // A unique_lock, so that it can be released before `then` runs: the mutex is not recursive,
    // and a callback that calls the cache again would otherwise block on it.
    std::unique_lock lock(mutex_);
    if (auto kept = pictures_.find(url); kept != pictures_.end()) {
      const Image image = kept->second;
      lock.unlock();
      if (then) then(image);
      return;
    }
    // A list with entries is the mark of a running download. That is why an empty `then` is queued
    // as well: without it a second caller would find no waiter and fetch the same address again.
    auto& waiting = waiting_[url];
    const bool downloading = !waiting.empty();
    waiting.push_back(std::move(then));
    if (downloading) return;
    downloaded_.push_back(url);
  }
  dispatchGlobal(QueuePriority::Default, [this, url] {
    auto request = HttpRequest::requestWithURL(url);
    request->startSynchronous();
    std::optional<Image> image;
    const int status = request->responseStatusCode();
    if (!request->error() && status >= 200 && status < 300) image = Image::decode(request->responseData());
    // A picture that decodes to a null image counts as a failed load and is not kept.
    if (image && image->isNull()) image.reset();
    dispatchMain([this, url, image] { finish(url, image); });
  });
}

void ImageDownloadCache::finish(const std::string& url, std::optional<Image> image) {
  std::vector<std::function<void(std::optional<Image>)>> waiting;
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(url);
    if (it == waiting_.end()) return;  // forgotten meanwhile
    // The list is taken out and its entry erased before the callbacks run, so one that asks again
    // after a failure starts a new download.
    waiting = std::move(it->second);
    waiting_.erase(it);
    if (image) pictures_.insert_or_assign(url, *image);
  }
  for (auto& then : waiting)
    if (then) then(image);
}

void ImageDownloadCache::setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                                  const Picture& placeholder, std::function<void(bool)> done) {
  // The placeholder and the wanted address are set before load, because load may answer at once
  // and the kept picture has to replace the placeholder.
  view->setImage(placeholder);
  {
    std::lock_guard lock(mutex_);
    wanted_[view.get()] = url;
  }
  std::weak_ptr<ImageView> weak = view;
  // If a view asks for A and then B, A's arrival finds B in `wanted_` and changes nothing; `done`
  // is not called for A either. The weak pointer keeps a slow download from holding the view
  // alive.
  load(url, [this, weak, url, done = std::move(done)](std::optional<Image> image) {
    auto target = weak.lock();
    if (!target) return;
    {
      std::lock_guard lock(mutex_);
      auto it = wanted_.find(target.get());
      if (it == wanted_.end() || it->second != url) return;
    }
    if (image) target->setImage(Picture::fromImage(*image, url));
    if (done) done(image.has_value());
  });
}

void ImageDownloadCache::setImage(const std::shared_ptr<Button>& button, const std::string& url,
                                  const Picture& placeholder, std::function<void(bool)> done) {
  button->setImage(placeholder);
  {
    std::lock_guard lock(mutex_);
    // Buttons share `wanted_` with image views, keyed by the object's address.
    wanted_[button.get()] = url;
  }
  std::weak_ptr<Button> weak = button;
  load(url, [this, weak, url, done = std::move(done)](std::optional<Image> image) {
    auto target = weak.lock();
    if (!target) return;
    {
      std::lock_guard lock(mutex_);
      auto it = wanted_.find(target.get());
      if (it == wanted_.end() || it->second != url) return;
    }
    if (image) target->setImage(Picture::fromImage(*image, url));
    if (done) done(image.has_value());
  });
}

}  // namespace zorbe::platform
