#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zorbe::fuzz {

// The input as text (any bytes: invalid UTF-8 included).
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input read as the application reads a reply: through the one parsing entry point, with its
// depth limit (a reply that is no JSON or nests too deep becomes a discarded value).
nlohmann::ordered_json replyOf(const std::uint8_t* data, std::size_t size);

// Once per process: a sandbox root with the bundle, the working copy of the database and a
// signed-in user, for the mappings that read or write the tables.
void prepareDatabase();

// Calls `map` on the reply itself and on each element of an array reply or member of an object
// reply, so that a mapping meets objects as well as the lists that carry them.
template <class Map>
void forEachItem(const nlohmann::ordered_json& reply, Map&& map) {
  map(reply);
  if (reply.is_array() || reply.is_object()) {
    for (const auto& item : reply) map(item);
  }
}

}  // namespace zorbe::fuzz
