#include "platform/text/BoundedJson.h"

namespace zorbe::platform {

namespace {

using nlohmann::ordered_json;

// The nesting seen so far; open() fails for a container past the limit.
struct DepthLimit {
  int max;
  int depth = 0;
  bool exceeded = false;

  bool open() {
    if (++depth <= max) return true;
    exceeded = true;
    return false;
  }
  void close() { --depth; }
};

// nlohmann's own tree builder, stopped (the parse ends at once) when a container would open past
// the limit. sax_parse calls these through the derived type, so the hiding needs no virtuals.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<ordered_json> {
 public:
  DepthLimitedBuilder(ordered_json& root, int maxDepth)
      : json_sax_dom_parser(root, /*allow_exceptions=*/false), limit{maxDepth} {}

  bool start_object(std::size_t elements) {
    return limit.open() && json_sax_dom_parser::start_object(elements);
  }
  bool start_array(std::size_t elements) {
    return limit.open() && json_sax_dom_parser::start_array(elements);
  }
  bool end_object() {
    limit.close();
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    limit.close();
    return json_sax_dom_parser::end_array();
  }

  DepthLimit limit;
};

// Only counts the nesting, keeping nothing.
class DepthCounter : public nlohmann::json_sax<ordered_json> {
 public:
  explicit DepthCounter(int maxDepth) : limit{maxDepth} {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return limit.open(); }
  bool start_array(std::size_t) override { return limit.open(); }
  bool end_object() override {
    limit.close();
    return true;
  }
  bool end_array() override {
    limit.close();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  DepthLimit limit;
};

}  // namespace

BoundedJson::Result BoundedJson::parse(std::string_view text, int maxDepth) {
  ordered_json root;
  DepthLimitedBuilder builder(root, maxDepth);
  const bool parsed =
      ordered_json::sax_parse(text, &builder, ordered_json::input_format_t::json, /*strict=*/true);
  if (parsed && !builder.is_errored()) return {Outcome::parsed, std::move(root)};
  return {builder.limit.exceeded ? Outcome::tooDeep : Outcome::notJson, ordered_json::value_t::discarded};
}

bool BoundedJson::nestsTooDeep(std::string_view text, int maxDepth) {
  DepthCounter counter(maxDepth);
  ordered_json::sax_parse(text, &counter, ordered_json::input_format_t::json, /*strict=*/true);
  return counter.limit.exceeded;
}

}  // namespace zorbe::platform
