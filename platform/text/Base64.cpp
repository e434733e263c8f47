/*
 * Encodes and decodes through libsodium, which both functions start on first use; a failed start
 * gives an empty text or nullopt.
 */
#include "platform/text/Base64.h"

#include <sodium.h>

namespace zorbe::platform {

namespace {

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
  if (!sodiumReady()) return {};
  // The length includes a closing zero, cut off below: 3 bytes need 4 characters plus 1.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
  if (!sodiumReady() || text.empty()) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // With an end pointer given, decoding stops at a foreign character without failing, so the end
  // must be compared too.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace zorbe::platform
