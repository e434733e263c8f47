#pragma once

#include <cstdint>
#include <string_view>

namespace zorbe::platform::text {

// The one fixed 64-bit string hash of the application (FNV-1a over the UTF-8 bytes). Whatever is
// stored under a hashed name (cache folders, photo names) must use this function, so that every
// writer and reader of a name agree across runs and builds.
std::uint64_t stringHash(std::string_view text);

}  // namespace zorbe::platform::text
