#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace zorbe::platform {

// JSON text read with a limit on how deeply arrays and objects nest. The reading itself keeps no
// state on the call stack, but whatever walks, copies or prints the value afterwards does: a
// hostile body of a hundred thousand "[" must stop here instead.
class BoundedJson {
 public:
  enum class Outcome { parsed, notJson, tooDeep };
  // Deeper than any body the application sends, shallow enough for every recursive walk.
  static constexpr int kMaxDepth = 64;

  struct Result {
    Outcome outcome = Outcome::notJson;
    nlohmann::ordered_json value = nlohmann::ordered_json::value_t::discarded;  // discarded unless parsed
  };

  static Result parse(std::string_view text, int maxDepth = kMaxDepth);
  // Whether the text begins as JSON and nests past the limit; reads it without keeping anything.
  static bool nestsTooDeep(std::string_view text, int maxDepth = kMaxDepth);
};

}  // namespace zorbe::platform
