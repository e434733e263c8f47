/*
 * Parses an HTML string with libxml2 and reduces it to a title, the text of the body and the
 * links. One recursive walk over the element tree takes the title and the links, and a second look
 * at the root's children takes the body. Both get their words from textOf, which gathers text
 * recursively and collapses white space as it appends. The tree lives only inside the entry
 * function, which copies what it needs into strings.
 */
#include "platform/ui/HtmlDescription.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace zorbe::platform {

namespace {

bool named(const xmlNode* node, const char* name) {
  return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Appends `raw` to `out` with every run of white space as one space.
void appendCollapsed(std::string& out, const char* raw) {
  // The check looks at what is already in `out`, so a run split over two appended pieces still
  // gives one space, and leading white space is dropped: "a \n" and then " b" make "a b".
  for (const char* c = raw; *c; ++c) {
    const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f';
    if (space) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += *c;
    }
  }
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const auto start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string textOf(const xmlNode* node) {
  std::string text;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      appendCollapsed(text, reinterpret_cast<const char*>(child->content));
    } else if (child->type == XML_ELEMENT_NODE && !named(child, "script") && !named(child, "style")) {
      appendCollapsed(text, textOf(child).c_str());
      // These elements end a line, a block or a cell, so a space keeps their text apart from what
      // follows: two cells "a" and "b" give "a b ", and the callers trim the last space.
      if (named(child, "br") || named(child, "p") || named(child, "div") || named(child, "li") ||
          named(child, "tr") || named(child, "td") || named(child, "h1") || named(child, "h2") ||
          named(child, "h3"))
        appendCollapsed(text, " ");
    }
  }
  return text;
}

void walk(const xmlNode* node, HtmlDescription& out) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    // An empty title leaves `out.title` empty, so a later one can still fill it.
    if (named(node, "title") && out.title.empty()) {
      out.title = trimmed(textOf(node));
      continue;
    }
    if (named(node, "a")) {
      // xmlGetProp returns a copy that the caller has to free, or null for an anchor without an
      // address, which is then no link.
      if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"))) {
        out.links.push_back({trimmed(textOf(node)), reinterpret_cast<const char*>(href)});
        xmlFree(href);
      }
    }
    walk(node->children, out);
  }
}

}  // namespace

HtmlDescription HtmlDescription::of(const std::string& html) {
  HtmlDescription description;
  if (html.empty()) return description;
  // The flags let broken markup still give a tree, keep the parser from printing its complaints
  // and forbid it network access.
  htmlDocPtr document =
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!document) return description;
  const xmlNode* root = xmlDocGetRootElement(document);
  walk(root, description);
  // The root is null for a document without elements; walk accepts that too, and the description
  // stays empty.
  for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next)
    if (node->type == XML_ELEMENT_NODE && named(node, "body")) description.text = trimmed(textOf(node));
  xmlFreeDoc(document);
  return description;
}

}  // namespace zorbe::platform
