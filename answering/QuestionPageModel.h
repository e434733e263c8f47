#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/HeadlessPageHost.h"

namespace zorbe {

// The answering screen's question pages played without a browser: what the templates of
// resources/pages do with the screen's messages, kept as the page's shown state (the `pageState`
// of tests/pages/README.md) and reported to the host after every change, so that `show` prints the
// stem, the options and what is revealed. It answers "getUserAnswers" and "getHtml" from that state.
// A tap on an option is the page message "clickOptions" with {"option": n} (what the shell's
// `page clickOptions {"option":"2"}` sends): the model selects the option as the page does before
// the screen hears of the tap. Main thread only.
class QuestionPageModel : public platform::PageScript {
 public:
  enum class Page { Question, Body };  // index2, bigQuestionBody
  explicit QuestionPageModel(Page page = Page::Question) : page_(page) {}

  void pageDidBecomeReady(platform::HeadlessPageHost& page) override;
  void receiveMessage(platform::HeadlessPageHost& page, const std::string& name,
                      const nlohmann::ordered_json& value) override;
  void pageSent(platform::HeadlessPageHost& page, const std::string& name,
                const nlohmann::ordered_json& value) override;

  // The pupil taps option `number` ("1" is the first): selected while the answer is open.
  void tapOption(platform::HeadlessPageHost& page, const std::string& number);
  // The pupil taps the picture with that src: in an option while answering it taps the option;
  // else a picture of the question (not the page's own) asks for the picture viewer.
  void tapPicture(platform::HeadlessPageHost& page, const std::string& source);
  // The shown state, as the page reports it.
  nlohmann::ordered_json shownState() const override;

  // What a person reads of an HTML piece: tags gone (a block's ends make a blank), the common
  // entities decoded, white space runs made one blank, trimmed.
  static std::string shownText(const std::string& html);

 private:
  struct Option {
    std::string number, label, content;
  };
  bool isWritten() const { return kind_ == 4 || kind_ == 5; }
  bool answering() const { return clickable_ && !done_; }
  static bool partAnswered(const std::string& html);

  Page page_;
  int kind_ = 0;
  bool clickable_ = false, done_ = false, rated_ = false;
  int step_ = 0;
  std::string title_, stem_, mark_, bodyFontSize_ = "14px";
  std::vector<Option> options_;
  std::set<int> selected_;
  std::vector<std::string> right_;
  // Section HTML by name (answer, analysis, videos, note, comment) and which are open.
  std::map<std::string, std::string> sections_{
      {"answer", ""}, {"analysis", ""}, {"videos", ""}, {"note", ""}, {"comment", ""}};
  bool shownAnswer_ = false, shownContent_ = false, shownNote_ = false;
  std::string ding_, cai_;
};

}  // namespace zorbe
