/*
 * Turns a typed answer and its photos into one piece of HTML and reads such HTML back into text
 * and photos. Writing puts the escaped text in a single paragraph and appends the photo elements;
 * reading takes the first paragraph as the text and collects the pictures from the whole input.
 * The two directions have to stay in step: what the writer escapes or turns into a line break tag,
 * the reader must undo in reverse order.
 */
#include "answering/PartAnswerHtml.h"

#include <cstdio>

#include "app/Single.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;

// Escaping comes first, or the added <br> tags would be escaped too. Windows line ends are reduced
// before the replacement so that each gives one break and leaves no stray return: "a<b\r\nc"
// becomes "a&lt;b<br>c".
std::string PartAnswerHtml::escapeTypedText(const std::string& typed) {
  std::string escaped = text::htmlEscape(typed);
  escaped = text::replaceAll(escaped, "\r\n", "\n");
  return text::replaceAll(escaped, "\n", "<br>");
}

std::string PartAnswerHtml::paragraph(const std::string& typed) {
  return "<p>" + escapeTypedText(typed) + "</p>";
}

std::string PartAnswerHtml::photoElement(const std::string& url, platform::Size size) {
  char dimensions[96];
  std::snprintf(dimensions, sizeof dimensions, "WIDTH=\"%f\" HEIGHT=\"%f\"", size.width, size.height);
  // The address is escaped so that a quote in it cannot end the SRC attribute.
  return Single::ChangePictureSizeForm("<div style=\"margin-top:10px\"><IMG SRC=\"" + text::htmlEscape(url) +
                                       "\" " + dimensions + " /></div>");
}

// The photo elements are added as they stand, so they must be finished HTML such as photoElement
// returns; just the typed text is escaped here.
std::string PartAnswerHtml::write(const std::string& typed, const std::vector<std::string>& photoElements) {
  std::string html = paragraph(typed);
  for (const auto& element : photoElements) html += element;
  return html;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Unknown names and impossible
// codes stay as written.
std::string PartAnswerHtml::decodeEntities(const std::string& html) {
  static const platform::Regex entity("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,6});");
  std::string out;
  // Match positions are applied as UTF-16 units, so the text between entities is cut from this
  // copy; the same offsets in the UTF-8 string would be wrong after a Chinese character.
  const std::u16string whole = text::toUtf16(html);
  std::size_t done = 0;
  for (const auto& match : entity.matches(html)) {
    out += text::toUtf8(std::u16string_view(whole).substr(done, match.location - done));
    done = match.location + match.length;
    const std::string name = *match.groups[1];
    std::string replacement = match.text();
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      // The pattern's limit of seven decimal or six hex digits keeps the number within range of
      // stoul.
      const unsigned long code = std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
      // Zero, values above the Unicode range and lone surrogates are not characters of their own,
      // so their entity text is kept.
      if (code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        std::u16string units;
        if (code > 0xFFFF) {
          // Codes above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
          // 0xD83D and 0xDE00.
          units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
          units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
          units.push_back(static_cast<char16_t>(code));
        }
        replacement = text::toUtf8(units);
      }
    } else {
      static const std::pair<const char*, const char*> named[] = {
          {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}};
      for (const auto& [entityName, character] : named) {
        if (name == entityName) replacement = character;
      }
    }
    out += replacement;
  }
  out += text::toUtf8(std::u16string_view(whole).substr(done));
  return out;
}

namespace {

// An attribute's value in a tag: quoted either way or bare; empty when absent.
std::string attribute(const std::string& tag, const char* name) {
  // The leading white space keeps "src" from matching inside "data-src".
  const platform::Regex value(std::string("\\s") + name + "\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))",
                              platform::Regex::CaseInsensitive);
  auto match = value.firstMatch(tag);
  if (!match) return {};
  for (std::size_t group = 1; group <= 3; ++group) {
    if (match->groups.size() > group && match->groups[group]) return *match->groups[group];
  }
  return {};
}

// Recognises the pages' own buttons and icons by the complete file name, with or without a path
// before it, so "my_icon_ding.png" still counts as a photo.
bool isPagePicture(const std::string& source) {
  static const platform::Regex own("(^|/)(exam_btn_ksdt|wkc_li|icon_ding|icon_cai)\\.png$",
                                   platform::Regex::CaseInsensitive);
  return own.search(source);
}

}  // namespace

PartAnswerHtml::Parsed PartAnswerHtml::read(const std::string& html) {
  Parsed parsed;
  static const platform::Regex firstParagraph("<p(?:\\s[^>]*)?>(.*?)</p\\s*>",
                                              platform::Regex::CaseInsensitive | platform::Regex::DotAll);
  static const platform::Regex lineBreak("<br\\s*/?\\s*>", platform::Regex::CaseInsensitive);
  static const platform::Regex anyTag("<[^>]*>");
  if (auto match = firstParagraph.firstMatch(html); match && match->groups[1]) {
    // Breaks become line ends before the tags are stripped, or they would vanish with them.
    // Entities are decoded last, so a typed "<b>", stored as "&lt;b&gt;", is not taken for a tag.
    const std::string withBreaks = lineBreak.replaceAll(*match->groups[1], "\n");
    parsed.text = decodeEntities(anyTag.replaceAll(withBreaks, ""));
  }
  static const platform::Regex picture("<img\\b[^>]*>", platform::Regex::CaseInsensitive);
  for (const auto& match : picture.matches(html)) {
    const std::string source = decodeEntities(attribute(match.text(), "src"));
    if (source.empty() || isPagePicture(source)) continue;
    parsed.photos.push_back({source,
                             {text::doubleValue(attribute(match.text(), "width")),
                              text::doubleValue(attribute(match.text(), "height"))}});
  }
  return parsed;
}

}  // namespace zorbe
