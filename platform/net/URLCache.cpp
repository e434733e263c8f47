#include "platform/net/URLCache.h"

#include <mutex>

namespace zorbe::platform {

namespace {

std::mutex sharedMutex;
std::shared_ptr<URLCache> sharedCache;

}  // namespace

std::shared_ptr<URLCache> URLCache::sharedURLCache() {
  std::lock_guard lock(sharedMutex);
  return sharedCache;
}

void URLCache::setSharedURLCache(std::shared_ptr<URLCache> cache) {
  std::lock_guard lock(sharedMutex);
  // The old cache is released after the lock, so its destructor may use the shared cache itself.
  std::swap(sharedCache, cache);
}

}  // namespace zorbe::platform
