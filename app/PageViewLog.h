#pragma once

#include <string>

namespace zorbe {

// The page-view convention: a screen that logs page views reports a page start under its page
// name to both usage-statistics services when it has come into view, and a page end when it has
// left.
class PageViewLog {
 public:
  static void begin(const std::string& pageName);
  static void end(const std::string& pageName);
  // The same, reported to the first usage-statistics service only (screens that the second one
  // does not count).
  static void beginFirstOnly(const std::string& pageName);
  static void endFirstOnly(const std::string& pageName);
};

}  // namespace zorbe
