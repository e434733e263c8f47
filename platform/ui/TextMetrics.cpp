// The font-metric model. It stands in for real glyph metrics so that every frame that depends on text
// is the same on every machine:
//
//   advance   A character is wide when its East Asian Width is Wide or Fullwidth
//             (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) or when it has emoji presentation
//             (UCHAR_EMOJI_PRESENTATION). A wide character advances 1.0 × font size, "\n" and "\r"
//             advance nothing, every other character (combining marks and joiners included)
//             advances 0.5 × font size. The font name and weight do not matter.
//   line      The line height is ceil(1.2 × font size).
//   wrapping  "\n" always ends a line. Otherwise a line may break after a space or between two wide
//             characters; the spaces at a break hang past the line's end and are left out of the
//             line. A word (the text between two break opportunities) that is wider than the whole
//             line is broken between characters, as many as fit on each line and at least one.
//   sizes     Widths and sizes are rounded up to whole points; a height limit keeps whole lines.
#include "platform/ui/TextMetrics.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace zorbe::platform {

namespace {

// Sums of advances are multiples of half the font size; this absorbs the rounding of those sums.
constexpr double kTolerance = 1e-9;

double roundUp(double value) { return std::ceil(value - kTolerance); }

bool isWide(char32_t c) {
  const auto c32 = static_cast<UChar32>(c);
  const int width = u_getIntPropertyValue(c32, UCHAR_EAST_ASIAN_WIDTH);
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH || u_hasBinaryProperty(c32, UCHAR_EMOJI_PRESENTATION);
}

struct Character {
  char32_t code;
  std::string_view bytes;
};

std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  const auto n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) c = 0xFFFD;
    out.push_back({static_cast<char32_t>(c), text.substr(static_cast<std::size_t>(start), i - start)});
  }
  return out;
}

double sumOfAdvances(const std::vector<Character>& chars, std::size_t begin, std::size_t end,
                     const Font& font) {
  double width = 0;
  for (std::size_t i = begin; i < end; ++i) width += TextMetrics::advance(chars[i].code, font);
  return width;
}

std::string textOf(const std::vector<Character>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out.append(chars[i].bytes);
  return out;
}

// The lines of one paragraph (no "\n" inside).
void wrapParagraph(const std::vector<Character>& chars, const Font& font, double maxWidth,
                   std::vector<std::string>& lines) {
  const std::size_t n = chars.size();
  auto isSpace = [&](std::size_t i) { return chars[i].code == U' '; };
  // Break opportunities: after a space, or between two wide characters.
  auto breaksBefore = [&](std::size_t i) {
    return isSpace(i - 1) || (isWide(chars[i - 1].code) && isWide(chars[i].code));
  };
  auto fits = [&](double width) { return width <= maxWidth + kTolerance; };
  // Ends a line of chars[begin, end), leaving out its hanging spaces.
  auto emit = [&](std::size_t begin, std::size_t end) {
    while (end > begin && isSpace(end - 1)) --end;
    lines.push_back(textOf(chars, begin, end));
  };

  std::size_t lineStart = 0;
  double lineWidth = 0;  // hanging spaces included
  bool lineEmpty = true;
  for (std::size_t wordStart = 0; wordStart < n;) {
    std::size_t wordEnd = wordStart + 1;
    while (wordEnd < n && !breaksBefore(wordEnd)) ++wordEnd;
    std::size_t visibleEnd = wordEnd;
    while (visibleEnd > wordStart && isSpace(visibleEnd - 1)) --visibleEnd;
    const double visible = sumOfAdvances(chars, wordStart, visibleEnd, font);
    const double spaces = sumOfAdvances(chars, visibleEnd, wordEnd, font);

    if (!lineEmpty && !fits(lineWidth + visible)) {
      emit(lineStart, wordStart);
      lineStart = wordStart;
      lineWidth = 0;
      lineEmpty = true;
    }
    if (lineEmpty && !fits(visible)) {
      // The word alone is too wide: as many characters as fit on each line, at least one.
      for (std::size_t i = wordStart; i < visibleEnd;) {
        std::size_t j = i + 1;
        double width = TextMetrics::advance(chars[i].code, font);
        for (; j < visibleEnd && fits(width + TextMetrics::advance(chars[j].code, font)); ++j) {
          width += TextMetrics::advance(chars[j].code, font);
        }
        if (j < visibleEnd) {
          emit(i, j);
        } else {
          lineStart = i;
          lineWidth = width + spaces;
          lineEmpty = false;
        }
        i = j;
      }
    } else {
      lineWidth += visible + spaces;
      lineEmpty = false;
    }
    wordStart = wordEnd;
  }
  emit(lineStart, n);
}

}  // namespace

double TextMetrics::advance(char32_t character, const Font& font) {
  if (character == U'\n' || character == U'\r') return 0;
  return (isWide(character) ? 1.0 : 0.5) * font.size;
}

double TextMetrics::lineHeight(const Font& font) { return std::ceil(1.2 * font.size - kTolerance); }

double TextMetrics::width(std::string_view text, const Font& font) {
  const auto chars = characters(text);
  return roundUp(sumOfAdvances(chars, 0, chars.size(), font));
}

std::vector<std::string> TextMetrics::wrap(std::string_view text, const Font& font, double maxWidth) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (maxWidth <= 0) {
      lines.emplace_back(paragraph);
    } else {
      wrapParagraph(characters(paragraph), font, maxWidth, lines);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

Size TextMetrics::measure(std::string_view text, const Font& font, Size maxSize) {
  auto lines = wrap(text, font, maxSize.width);
  const double height = lineHeight(font);
  if (maxSize.height > 0 && height > 0) {
    const auto fitting = static_cast<std::size_t>(std::floor(maxSize.height / height + kTolerance));
    if (lines.size() > fitting) lines.resize(fitting);
  }
  double widest = 0;
  for (const auto& line : lines) widest = std::max(widest, width(line, font));
  return {widest, height * static_cast<double>(lines.size())};
}

}  // namespace zorbe::platform
