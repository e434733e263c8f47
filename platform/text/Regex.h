#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ICU regular expressions (icu::RegexPattern) over UTF-8 text, with ICU's syntax and UTF-16 semantics.
namespace zorbe::platform {

struct RegexMatch {
  std::size_t location = 0;                        // UTF-16 units
  std::size_t length = 0;                          // UTF-16 units
  std::vector<std::optional<std::string>> groups;  // groups[0] is the whole match
  const std::string& text() const { return *groups[0]; }
};

class Regex {
 public:
  enum Flags { None = 0, CaseInsensitive = 1, DotAll = 2, Multiline = 4 };
  // An invalid pattern gives a Regex whose isValid() is false and that matches nothing.
  explicit Regex(std::string_view pattern, int flags = None);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  bool isValid() const;
  std::vector<RegexMatch> matches(std::string_view text) const;
  std::optional<RegexMatch> firstMatch(std::string_view text) const;
  bool search(std::string_view text) const;
  // Whether the pattern matches the whole text (ICU's matches(): no line break may follow, as one
  // may after "$").
  bool matchesWhole(std::string_view text) const;
  // ICU replacement syntax ($1 for group 1).
  std::string replaceAll(std::string_view text, std::string_view replacement) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zorbe::platform
