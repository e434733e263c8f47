#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace zorbe {

// The one writer and the one reader of a written part's answer HTML: a paragraph of the typed text
// (HTML-escaped, line breaks as "<br>") followed by one photo element per photo,
// `<div style="margin-top:10px"><IMG SRC="…" WIDTH="…" HEIGHT="…" /></div>`, narrowed by the
// picture-size rule. Notes use the same text and photo pieces.
class PartAnswerHtml {
 public:
  struct Photo {
    std::string url;
    platform::Size size;  // in points, as written (after the picture-size rule)
  };
  struct Parsed {
    std::string text;
    std::vector<Photo> photos;
  };

  // Typed text as page HTML: escaped, each line break "<br>".
  static std::string escapeTypedText(const std::string& typed);
  // "<p>…</p>" of the typed text.
  static std::string paragraph(const std::string& typed);
  // The photo element of an address and a size in points (six decimals), narrowed by the
  // picture-size rule.
  static std::string photoElement(const std::string& url, platform::Size size);
  // The paragraph followed by the photo elements.
  static std::string write(const std::string& typed, const std::vector<std::string>& photoElements);

  // A part's HTML as the page gives it back (tags and attributes in any case, entities, "<br>" in
  // any form): the first paragraph's text with line breaks back, and every photo element's address
  // (entities decoded) and size, in order. The page's own pictures (the start button) are no photos.
  static Parsed read(const std::string& html);
  // Entities decoded (the named ones a page writes and numeric ones).
  static std::string decodeEntities(const std::string& html);
};

}  // namespace zorbe
