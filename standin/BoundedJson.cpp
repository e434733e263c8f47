#include "standin/BoundedJson.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

// nlohmann's own tree builder, stopped (the parse ends at once) when a container would open past
// the limit. sax_parse calls these through the derived type, so the hiding needs no virtuals.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<ordered_json> {
 public:
  DepthLimitedBuilder(ordered_json& root, int maxDepth)
      : json_sax_dom_parser(root, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

  bool start_object(std::size_t elements) { return open() && json_sax_dom_parser::start_object(elements); }
  bool start_array(std::size_t elements) { return open() && json_sax_dom_parser::start_array(elements); }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool open() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

BoundedJson::Result BoundedJson::parse(std::string_view text, int maxDepth) {
  ordered_json root;
  DepthLimitedBuilder builder(root, maxDepth);
  const bool parsed = ordered_json::sax_parse(text, &builder, ordered_json::input_format_t::json,
                                              /*strict=*/true);
  if (parsed && !builder.is_errored()) return {Outcome::parsed, std::move(root)};
  return {builder.tooDeep() ? Outcome::tooDeep : Outcome::notJson, ordered_json::value_t::discarded};
}

}  // namespace zorbe::standin
