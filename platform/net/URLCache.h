#pragma once

#include <memory>
#include <optional>

#include "platform/net/URLRequest.h"

namespace zorbe::platform {

// The process's URL cache: every web view asks the shared cache before each load it makes (its
// documents and every picture, script and style sheet they reference). The application installs
// its own cache at start-up; with none installed nothing is served from a cache.
//
// cachedResponseForRequest is called on background threads, several at once: a cache must be
// thread-safe.
class URLCache {
 public:
  virtual ~URLCache() = default;
  // The stored response for the request, or nullopt to load it from its source.
  virtual std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request) = 0;

  static std::shared_ptr<URLCache> sharedURLCache();
  static void setSharedURLCache(std::shared_ptr<URLCache> cache);
};

}  // namespace zorbe::platform
