/*
 * Hashes text byte by byte, xor before multiply, with products wrapping at 64 bits.
 */
#include "platform/text/StringHash.h"

namespace zorbe::platform::text {

std::uint64_t stringHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned, so that bytes from 0x80 up are not sign-extended.
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace zorbe::platform::text
