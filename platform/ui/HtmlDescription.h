#pragma once

#include <string>
#include <vector>

namespace zorbe::platform {

// What a person sees of an HTML document, read by libxml2's HTML parser (which recovers from
// broken markup as browsers do): its title, its visible text (script, style and head left out,
// runs of white space as one space) and its links with their texts, in document order.
struct HtmlDescription {
  struct Link {
    std::string text;
    std::string href;  // as written in the document
  };
  std::string title;
  std::string text;
  std::vector<Link> links;

  static HtmlDescription of(const std::string& html);
};

}  // namespace zorbe::platform
