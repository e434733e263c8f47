/*
 * Compiles a pattern once and runs each search over a UTF-16 copy of the text. matches(),
 * firstMatch() and search() share one loop and differ in what their callback keeps and whether it
 * asks for more; matchesWhole() and replaceAll() drive a matcher themselves. Errors are not
 * reported: a search finds nothing further, and a replacement returns its input.
 */
#include "platform/text/Regex.h"

#include <unicode/regex.h>

#include "platform/text/IcuText.h"

namespace zorbe::platform {

namespace {

uint32_t icuFlags(int flags) {
  uint32_t out = 0;
  if (flags & Regex::CaseInsensitive) out |= UREGEX_CASE_INSENSITIVE;
  if (flags & Regex::DotAll) out |= UREGEX_DOTALL;
  if (flags & Regex::Multiline) out |= UREGEX_MULTILINE;
  return out;
}

}  // namespace

// A compiled pattern is shared read-only; every search makes its own matcher, so one Regex may be
// used from several threads at once.
struct Regex::State {
  // Null when the pattern did not compile, which is what isValid() tests.
  std::unique_ptr<icu::RegexPattern> pattern;

  // Calls `onMatch(matcher)` for each match in order until it returns false.
  template <typename OnMatch>
  void forEachMatch(const icu::UnicodeString& text, OnMatch onMatch) const {
    if (!pattern) return;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the text without copying it, so the text must outlive the loop.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) return;
    // An error inside ICU ends the loop like the last match does; matches already handed over stay
    // with the caller.
    while (matcher->find(status) && U_SUCCESS(status)) {
      if (!onMatch(*matcher)) return;
    }
  }

  // Needs a matcher that has just found a match, and the same text it searched.
  static RegexMatch makeMatch(const icu::RegexMatcher& matcher, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    RegexMatch match;
    const int32_t start = matcher.start(status);
    const int32_t end = matcher.end(status);
    match.location = static_cast<std::size_t>(start);
    match.length = static_cast<std::size_t>(end - start);
    const int32_t count = matcher.groupCount();
    match.groups.reserve(static_cast<std::size_t>(count) + 1);
    for (int32_t g = 0; g <= count; ++g) {
      const int32_t groupStart = matcher.start(g, status);
      // A group that took no part starts at -1 and becomes nullopt, unlike one that matched empty
      // text. For (a)|(b) on "b" the groups are "b", nullopt, "b".
      if (U_FAILURE(status) || groupStart < 0) {
        match.groups.emplace_back(std::nullopt);
        continue;
      }
      const int32_t groupEnd = matcher.end(g, status);
      match.groups.emplace_back(text::fromIcu(text.tempSubStringBetween(groupStart, groupEnd)));
    }
    return match;
  }
};

Regex::Regex(std::string_view pattern, int flags) : state_(std::make_unique<State>()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(text::icuString(pattern), icuFlags(flags), parseError, status));
  if (U_SUCCESS(status)) state_->pattern = std::move(compiled);
}

// Defaulted here because unique_ptr needs the complete State to destroy it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// state_ itself is null in a Regex that was moved from.
bool Regex::isValid() const { return state_ && state_->pattern; }

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
  std::vector<RegexMatch> out;
  if (!isValid()) return out;
  const auto u = text::icuString(text);
  state_->forEachMatch(u, [&](const icu::RegexMatcher& m) {
    out.push_back(State::makeMatch(m, u));
    return true;
  });
  return out;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
  std::optional<RegexMatch> out;
  if (!isValid()) return out;
  const auto u = text::icuString(text);
  state_->forEachMatch(u, [&](const icu::RegexMatcher& m) {
    out = State::makeMatch(m, u);
    return false;
  });
  return out;
}

bool Regex::search(std::string_view text) const {
  bool found = false;
  if (!isValid()) return found;
  // The converted text is a temporary that lives until this call returns, as long as the matcher
  // needs it.
  state_->forEachMatch(text::icuString(text), [&](const icu::RegexMatcher&) {
    found = true;
    return false;
  });
  return found;
}

bool Regex::matchesWhole(std::string_view text) const {
  if (!isValid()) return false;
  const icu::UnicodeString u = text::icuString(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(state_->pattern->matcher(u, status));
  if (U_FAILURE(status)) return false;
  // Alternatives are tried until one reaches the end: a|ab matches the whole of "ab", although its
  // first match there is only "a".
  const bool whole = matcher->matches(status);
  return U_SUCCESS(status) && whole;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
  if (!isValid()) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const auto u = text::icuString(text);
  std::unique_ptr<icu::RegexMatcher> matcher(state_->pattern->matcher(u, status));
  if (U_FAILURE(status)) return std::string(text);
  // Groups can be reordered: (a)(b) with $2$1 turns "ab" into "ba". A literal dollar sign needs a
  // backslash.
  const icu::UnicodeString result = matcher->replaceAll(text::icuString(replacement), status);
  // A replacement that names a missing group (or is otherwise malformed) leaves the text as it was.
  if (U_FAILURE(status)) return std::string(text);
  return text::fromIcu(result);
}

}  // namespace zorbe::platform
