/*
 * Plays a question page as a state machine: messages from the screen change the fields, and taps
 * change the selection or go back to the screen as page messages. "init" lays down the question
 * and resets most of the state, later messages open sections or close the answering, and
 * shownState derives the reported picture from the fields alone. The raw HTML is kept and turned
 * into readable text only when reporting or judging whether a part is answered. For written kinds
 * (4 and 5) an option's content is the pupil's answer; for other kinds the answer is the set of
 * selected numbers.
 */
#include "answering/QuestionPageModel.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

// Sections in page order, with the "init" / "showContent" keys that fill them.
constexpr const char* kSections[] = {"answer", "analysis", "videos", "note", "comment"};

// A value the page takes as HTML: a text or a number; absent, "(null)" and "<null>" are empty.
std::string htmlOrEmpty(const ordered_json& object, const char* key) {
  // A value that is no object gives "" too, so callers need not check first. Trimming serves only
  // the comparison; the text goes back with its own white space.
  if (!object.is_object() || !object.contains(key)) return "";
  const auto& value = object[key];
  if (!value.is_string() && !value.is_number()) return "";
  std::string html = text::valueText(value);
  const std::string trimmed = text::trim(html);
  if (trimmed.empty() || trimmed == "(null)" || trimmed == "<null>") return "";
  return html;
}

bool isYes(const ordered_json& value) {
  // JSON values of different types compare unequal, so the boolean, the number and the text forms
  // each need their own test.
  return value == true || value == 1 || value == "1" || value == "true";
}

std::vector<std::string> optionNumbers(const ordered_json& list) {
  // Entries that are not wholly digits are dropped, while order and duplicates stay: [" 2 ", "x",
  // "10"] gives "2" and "10".
  std::vector<std::string> numbers;
  if (!list.is_array()) return numbers;
  static const platform::Regex digits("[0-9]+");
  for (const auto& entry : list) {
    const std::string number = text::trim(text::valueText(entry));
    if (digits.matchesWhole(number)) numbers.push_back(number);
  }
  return numbers;
}

bool isOwnPicture(const std::string& source) {
  // The pattern is tied to the whole file name at the end of the address: "img/icon_cai.png" is
  // the page's own, "my_icon_cai.png" is not.
  static const platform::Regex own("(^|/)(exam_btn_ksdt|wkc_li|icon_ding|icon_cai)\\.png$",
                                   platform::Regex::CaseInsensitive);
  return own.search(source);
}

// A piece as a browser gives it back (innerHTML): pictures without a closing slash and attribute
// names in small letters, as the screen compares the untouched start button.
std::string browserHtml(const std::string& html) {
  static const platform::Regex closing("(<img[^>]*?)\\s*/\\s*>", platform::Regex::CaseInsensitive);
  std::string out = closing.replaceAll(html, "$1>");
  out = text::replaceAll(out, " WIDTH=", " width=");
  return text::replaceAll(out, " HEIGHT=", " height=");
}

}  // namespace

std::string QuestionPageModel::shownText(const std::string& html) {
  static const platform::Regex block("</?(p|div|br|li|ul|ol|dl|dt|dd|table|tr|td|h[1-6])\\b[^>]*>",
                                     platform::Regex::CaseInsensitive);
  static const platform::Regex tag("<[^>]*>");
  static const platform::Regex space("\\s+");
  // Block tags must become blanks before the other tags vanish: "<p>a</p><p>b</p>" reads "a b",
  // while "a<b>b</b>" reads "ab".
  std::string out = tag.replaceAll(block.replaceAll(html, " "), "");
  // "&amp;" comes last so that nothing is decoded twice: "&amp;lt;" ends as the text "&lt;", not
  // as "<".
  for (const auto& [entity, character] : std::initializer_list<std::pair<const char*, const char*>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
    out = text::replaceAll(out, entity, character);
  }
  return text::trim(space.replaceAll(out, " "));
}

// A part counts as answered when it shows text other than the "未作答" placeholder, or holds at least
// one picture that is not the page's own. A part with just the start button is therefore
// unanswered.
bool QuestionPageModel::partAnswered(const std::string& html) {
  const std::string shown = shownText(html);
  if (!shown.empty() && shown != "未作答") return true;
  static const platform::Regex picture("<img[^>]*\\ssrc=\"([^\"]*)\"", platform::Regex::CaseInsensitive);
  for (const auto& match : picture.matches(html)) {
    if (!isOwnPicture(match.groups[1].value_or(""))) return true;
  }
  return false;
}

void QuestionPageModel::pageDidBecomeReady(platform::HeadlessPageHost& page) { page.reportStateFromScript(); }

// Each message that is handled ends at the report on the last line; names the page does not know
// return before it, so they cause no report. A body page listens to "showBody" alone.
void QuestionPageModel::receiveMessage(platform::HeadlessPageHost& page, const std::string& name,
                                       const ordered_json& value) {
  // Numbers are compared as text, and an index that no option has changes nothing. The options
  // must therefore be filled before any answer is put into them.
  auto setPart = [this](const std::string& index, const std::string& html) {
    for (auto& option : options_) {
      if (option.number == index) option.content = html;
    }
  };
  if (page_ == Page::Body) {
    if (name != "showBody") return;
    stem_ = htmlOrEmpty(value, "title");
    static const platform::Regex pixels("[0-9]+(\\.[0-9]+)?px");
    const std::string size = htmlOrEmpty(value, "fontSize");
    // "18px" and "17.5px" are taken; a size without the unit, or none, leaves the size from
    // before.
    if (pixels.matchesWhole(size)) bodyFontSize_ = size;
  } else if (name == "init") {
    // The new question starts open and with nothing revealed. clickable_, the font step, the
    // rating flag and the two counts are not reset, so an earlier "addClick" still holds after
    // this.
    kind_ = text::intValue(text::valueText(value.value("testType", ordered_json(0))));
    done_ = false;
    selected_.clear();
    right_ = optionNumbers(value.value("rightAnswers", ordered_json()));
    shownAnswer_ = shownContent_ = shownNote_ = false;
    title_ = htmlOrEmpty(value, "questionType");
    stem_ = htmlOrEmpty(value, "testTitle");
    options_.clear();
    static const platform::Regex option(
        "<dl id=\"dl_([0-9]+)\"[^>]*>\\s*<dt[^>]*>([\\s\\S]*?)</dt>\\s*<dd[^>]*>([\\s\\S]*?)</dd>\\s*</dl>");
    // Each option is a dl whose id carries its number, with the label in dt and the content in dd:
    // id "dl_2" gives option "2". Markup of another shape yields no option.
    for (const auto& match : option.matches(htmlOrEmpty(value, "options"))) {
      options_.push_back({*match.groups[1], *match.groups[2], *match.groups[3]});
    }
    sections_ = {{"answer", htmlOrEmpty(value, "divAnswer")},
                 {"analysis", htmlOrEmpty(value, "divContent")},
                 {"videos", htmlOrEmpty(value, "divMovie")},
                 {"note", htmlOrEmpty(value, "divBeizhu")},
                 {"comment", htmlOrEmpty(value, "divPizhu")}};
    // Just the texts "1" and "0" set a mark here; with anything else it is blank and shownState
    // leaves it out.
    mark_ = value.value("isRight", ordered_json()) == "1"   ? "right"
            : value.value("isRight", ordered_json()) == "0" ? "wrong"
                                                            : "";
    if (isYes(value.value("isDone", ordered_json(false)))) {
      // An answered question opened again: final, with everything about it shown.
      done_ = true;
      if (!isWritten()) {
        for (const auto& number : optionNumbers(value.value("selectAnswers", ordered_json())))
          selected_.insert(text::intValue(number));
      }
      const std::string result = htmlOrEmpty(value, "userResult");
      // Kind 5 brings one answer as plain HTML, put into part "1" when no index is given. Kind 4
      // brings JSON text with an entry per part, tested with accept first because parse throws on
      // malformed text.
      if (kind_ == 5 && !result.empty()) {
        const std::string index = htmlOrEmpty(value, "selectIndex");
        setPart(index.empty() ? "1" : index, result);
      } else if (kind_ == 4 && ordered_json::accept(result)) {
        for (const auto& entry : ordered_json::parse(result)) {
          if (!entry.is_object()) continue;
          const auto index = entry.contains("index") ? entry["index"] : entry.value("num", ordered_json());
          // An entry may name its fields "index" and "value" or "num" and "answer":
          // {"num":"2","answer":"abc"} puts "abc" into part "2". Entries without an index or a
          // text are passed over, which keeps the part's content from "options".
          const std::string html =
              entry.contains("value") ? htmlOrEmpty(entry, "value") : htmlOrEmpty(entry, "answer");
          if (!index.is_null() && !html.empty()) setPart(text::valueText(index), html);
        }
      }
      shownAnswer_ = shownContent_ = shownNote_ = true;
    }
  } else if (name == "addClick") {
    // The kind is taken from here only while none is known, so it does not override the one "init"
    // gave.
    if (!kind_) kind_ = text::intValue(text::valueText(value.value("testType", ordered_json(0))));
    clickable_ = true;
  } else if (name == "clearClick") {
    clickable_ = false;
    // done_ is cleared by "init" alone, so a later "addClick" does not reopen this question.
    done_ = true;
  } else if (name == "showDing" || name == "showCai") {
    (name == "showDing" ? ding_ : cai_) = htmlOrEmpty(value, "num");
    // The flag goes one way: a message without it updates the count and leaves an earlier rating
    // standing.
    if (isYes(value.value("isDingCai", ordered_json()))) rated_ = true;
  } else if (name == "changeFontSize") {
    // The size sets the step rather than adding to it, and a value that is no number is ignored.
    // The inner clamp keeps huge values within what the rounding can hold; the outer one limits
    // the step to -1, 0 or 1, so 0.4 gives 0 and 3 gives 1.
    const auto size = value.value("addSize", ordered_json());
    if (size.is_number())
      step_ = std::clamp(static_cast<int>(std::lround(std::clamp(size.get<double>(), -9.0, 9.0))), -1, 1);
  } else if (name == "getUserAnswers") {
    ordered_json answers = ordered_json::array();
    // Written kinds answer with the numbers of the parts that hold something; the others with the
    // selection, ascending because it comes from a set.
    if (isWritten()) {
      for (const auto& option : options_)
        if (partAnswered(option.content)) answers.push_back(option.number);
    } else {
      for (int number : selected_) answers.push_back(std::to_string(number));
    }
    page.sendToNative("getUserAnswers", {{"userAnswers", answers}});
  } else if (name == "getHtml") {
    // The index goes back with the reply so that the asker can match the two. An index that fits
    // no option still gets a reply, with empty html.
    const auto index = value.is_object() ? value.value("index", ordered_json()) : ordered_json();
    std::string html;
    for (const auto& option : options_)
      if (!index.is_null() && option.number == text::valueText(index)) html = browserHtml(option.content);
    page.sendToNative("getHtml", {{"html", html}, {"index", index}});
  } else if (name == "initExamDoneAnswerQuestion") {
    const std::string index = htmlOrEmpty(value, "selectIndex"), html = htmlOrEmpty(value, "userResult");
    if (!index.empty() && !html.empty()) setPart(index, html);
  } else if (name == "initExamDone") {
    selected_.clear();
    for (const auto& number : optionNumbers(value.value("selectAnswers", ordered_json())))
      selected_.insert(text::intValue(number));
    right_ = optionNumbers(value.value("rightAnswers", ordered_json()));
    done_ = true;
  } else if (name == "toOptions") {
    done_ = true;
  } else if (name == "showAnswer") {
    sections_["answer"] = htmlOrEmpty(value, "divAnswer");
    const auto mark = value.value("isRight", ordered_json());
    mark_ = mark == "1" || mark == 1 ? "right" : mark == "0" || mark == 0 ? "wrong" : "";
    shownAnswer_ = true;
  } else if (name == "showContent") {
    // All four sections are replaced, so a key left out of the message empties its section.
    sections_["analysis"] = htmlOrEmpty(value, "divContent");
    sections_["videos"] = htmlOrEmpty(value, "divMovie");
    sections_["note"] = htmlOrEmpty(value, "divBeizhu");
    sections_["comment"] = htmlOrEmpty(value, "divPizhu");
    shownContent_ = shownNote_ = true;
  } else if (name == "showBeizhu") {
    sections_["note"] = htmlOrEmpty(value, "divBeizhu");
    shownNote_ = true;
  } else {
    return;  // unknown names are dropped
  }
  page.reportStateFromScript();
}

void QuestionPageModel::pageSent(platform::HeadlessPageHost& page, const std::string& name,
                                 const ordered_json& value) {
  if (name != "clickOptions" || !value.is_object() || !value.contains("option")) return;
  const std::string number = text::valueText(value["option"]);
  // Written parts are never selected, and nothing changes once the answering is closed.
  if (!answering() || isWritten()) return;
  if (std::none_of(options_.begin(), options_.end(), [&](const Option& o) { return o.number == number; }))
    return;
  const int n = text::intValue(number);
  // Kind 2 toggles: with 1 selected, a tap on 3 gives 1 and 3, and a further tap on 1 leaves 3. In
  // the other kinds a tap replaces the selection, and tapping the same option again keeps it.
  if (kind_ == 2) {
    if (!selected_.erase(n)) selected_.insert(n);
  } else {
    selected_ = {n};
  }
  page.reportStateFromScript();
}

void QuestionPageModel::tapOption(platform::HeadlessPageHost& page, const std::string& number) {
  if (!answering()) return;
  if (isWritten()) {
    // A written part is not selected; the screen is asked to begin answering it, with its number
    // in a list.
    page.sendToNative("beginAnswer", {{"beginAnswer", {number}}});
    return;
  }
  pageSent(page, "clickOptions", {{"option", number}});
  // The selection is already made above. The null value would fail pageSent's object check, so
  // this message cannot toggle the option a second time.
  page.sendToNative("clickOptions", nullptr);
}

// The address is quoted inside the pattern, so a dot in it matches only a dot. While answering,
// the first option that holds the picture takes the tap; a picture in the stem falls through to
// the viewer.
void QuestionPageModel::tapPicture(platform::HeadlessPageHost& page, const std::string& source) {
  if (source.empty() || isOwnPicture(source)) return;
  // Whether a piece holds a picture with that src (attribute names in any case, as HTML has them).
  const platform::Regex picture("<img\\b[^>]*\\bsrc\\s*=\\s*\"\\Q" + source + "\\E\"",
                                platform::Regex::CaseInsensitive);
  if (page_ == Page::Body) {
    if (picture.search(stem_)) page.sendToNative("clickImage", source);
    return;
  }
  if (answering()) {
    for (const auto& option : options_) {
      if (picture.search(option.content)) {
        tapOption(page, option.number);
        return;
      }
    }
  }
  bool onQuestion = picture.search(stem_);
  for (const auto& option : options_) onQuestion = onQuestion || picture.search(option.content);
  // Pictures in the videos section are not looked for. at() cannot throw here, since all five
  // section names are present from construction on.
  for (const char* name : {"answer", "analysis", "note", "comment"})
    onQuestion = onQuestion || picture.search(sections_.at(name));
  if (onQuestion) page.sendToNative("clickImage", source);
}

// Builds the report afresh from the fields and changes none of them. Keys that depend on the
// state, such as "parts", "right" and "mark", are left out when they do not apply.
ordered_json QuestionPageModel::shownState() const {
  if (page_ == Page::Body) {
    return {{"page", "bigQuestionBody"}, {"stem", shownText(stem_)}, {"fontSize", bodyFontSize_}};
  }
  ordered_json shown = ordered_json::object();
  shown["page"] = "index2";
  shown["kind"] = kind_;
  static const platform::Regex space("\\s+");
  shown["title"] = text::trim(space.replaceAll(title_, " "));
  shown["stem"] = shownText(stem_);
  shown["options"] = ordered_json::array();
  for (const auto& option : options_) {
    shown["options"].push_back(
        {{"number", option.number}, {"label", shownText(option.label)}, {"text", shownText(option.content)}});
  }
  shown["selected"] = ordered_json::array();
  for (int number : selected_) shown["selected"].push_back(std::to_string(number));
  shown["answering"] = answering();
  if (isWritten()) {
    shown["parts"] = ordered_json::array();
    for (const auto& option : options_) {
      shown["parts"].push_back({{"index", option.number},
                                {"text", shownText(option.content)},
                                {"answered", partAnswered(option.content)}});
    }
  } else if (done_) {
    std::vector<std::string> right = right_;
    // Sorting by number puts "2" before "10", which sorting as text would reverse.
    std::sort(right.begin(), right.end(), [](const std::string& a, const std::string& b) {
      return text::intValue(a) < text::intValue(b);
    });
    shown["right"] = right;
  }
  auto filled = [this](const char* name) { return !text::trim(sections_.at(name)).empty(); };
  // These flags stand in the order of kSections and must be changed together with it: answer,
  // analysis, videos, note, comment.
  const bool open[] = {shownAnswer_, shownContent_, shownContent_, shownNote_, shownContent_};
  shown["revealed"] = ordered_json::array();
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    if (open[i] && filled(kSections[i])) shown["revealed"].push_back(kSections[i]);
  for (std::size_t i = 0; i < std::size(kSections); ++i) {
    if (!open[i] || !filled(kSections[i])) continue;
    const std::string& html = sections_.at(kSections[i]);
    if (std::string(kSections[i]) == "videos") {
      // For videos the links alone are reported, each as its readable title and its address; text
      // around them is dropped.
      static const platform::Regex link("<a\\b[^>]*?href=\"([^\"]*)\"[^>]*>([\\s\\S]*?)</a>",
                                        platform::Regex::CaseInsensitive);
      shown["videos"] = ordered_json::array();
      for (const auto& match : link.matches(html))
        shown["videos"].push_back({{"title", shownText(*match.groups[2])}, {"href", *match.groups[1]}});
    } else {
      shown[kSections[i]] = shownText(html);
    }
  }
  // The mark belongs to the answer section and is reported only when that section is open and not
  // empty.
  if (shownAnswer_ && filled("answer") && !mark_.empty()) shown["mark"] = mark_;
  shown["ding"] = shownText(ding_);
  shown["cai"] = shownText(cai_);
  shown["rated"] = rated_;
  // The steps -1, 0 and 1 give 14px, 16px and 18px.
  shown["fontSize"] = std::to_string(16 + 2 * step_) + "px";
  return shown;
}

}  // namespace zorbe
