// The question pages played without a browser, held to the same message fixtures as the templates:
// each fixture's posts, load and option or part taps go to the model, and what it then reports
// shown and replies must be what the fixture says the page shows and sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answering/QuestionPageModel.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/HeadlessPageHost.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

const fs::path kFixtures = fs::path(ZORBE_SOURCE_DIR) / "tests" / "pages" / "fixtures";

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  // Throws when the folder does not exist, so a wrong path cannot pass as an empty list of
  // fixtures.
  for (const auto& entry : fs::directory_iterator(kFixtures))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // A directory is listed in no fixed order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

class QuestionPageModelTest : public UiTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(QuestionPageModelTest, ShowsAndRepliesAsTheFixtureSays) {
  // An unreadable fixture makes value() throw, which fails the test.
  const auto fixture = ordered_json::parse(platform::readFile(kFixtures / (GetParam() + ".json")).value());
  const bool body = fixture["page"] == "bigQuestionBody";
  auto model = std::make_shared<QuestionPageModel>(body ? QuestionPageModel::Page::Body
                                                        : QuestionPageModel::Page::Question);
  auto host = std::make_shared<platform::HeadlessPageHost>();
  host->setScript(model);
  std::vector<ordered_json> replies;
  host->setReplyHandler([&](const std::string& name, const ordered_json& value) {
    ordered_json reply = {{"name", name}};
    // A reply without a value is recorded by name alone, so a fixture must leave "value" out too
    // and not write null.
    if (!value.is_null()) reply["value"] = value;
    replies.push_back(reply);
  });
  bool loaded = false;
  int index = 0;
  for (const auto& step : fixture["steps"]) {
    SCOPED_TRACE("step " + std::to_string(index++) + ": " + step.dump().substr(0, 160));
    replies.clear();
    if (step.contains("post")) {
      host->postMessage(step["post"], step.value("value", ordered_json()));
      // Before the load nothing is checked and the loop is not run for the post; what such posts
      // lead to is checked with the load step.
      if (!loaded) continue;
    } else if (step.contains("load")) {
      host->loadPage("", "file:///bundle/pages/" + fixture["page"].get<std::string>() + ".html");
      loaded = true;
    } else if (const auto& tap = step["tap"];
               tap.is_object() && (tap.contains("option") || tap.contains("part"))) {
      // A part tap takes the same call as an option tap; only the fixture's key differs.
      model->tapOption(*host, (tap.contains("option") ? tap["option"] : tap["part"]).get<std::string>());
    } else if (tap.is_object() && tap.contains("picture")) {
      model->tapPicture(*host, tap["picture"].get<std::string>());
    } else {
      continue;  // ratings and the error report are the browser's to play
    }
    runPending();
    // A step that lists no replies expects none, so an unexpected reply fails it.
    const auto expected = step.value("replies", ordered_json::array());
    EXPECT_EQ(ordered_json(replies), expected);
    const auto shown = host->pageState();
    if (!step.contains("shows")) continue;
    for (const auto& [key, value] : step["shows"].items()) {
      // Null in "shows" means the key must be absent from the page state. Keys the fixture does
      // not name are not checked.
      if (value.is_null()) {
        EXPECT_FALSE(shown.contains(key)) << key << " in " << shown.dump();
      } else {
        // A key missing from the state reads as null here and so fails against the expected value.
        EXPECT_EQ(shown.value(key, ordered_json()), value) << key;
      }
    }
  }
}

// The file stem becomes the test's name, so a fixture's file name may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, QuestionPageModelTest, ::testing::ValuesIn(fixtureNames()),
                         [](const auto& info) { return info.param; });

// A paragraph break becomes one space, while an inline tag such as <b> adds none. Runs of white
// space shrink to one space and vanish at the ends, entities are decoded, and a picture alone
// gives an empty text.
TEST(QuestionPageModelText, ShownTextReadsAsAPersonDoes) {
  const std::pair<const char*, const char*> rows[] = {
      {"<p>a</p><p>b</p>", "a b"},
      {"正确答案：<b class=\"green\">A</b>  你的答案：A", "正确答案：A 你的答案：A"},
      {"<p>-2 &lt; 1 &amp;&amp; x</p>", "-2 < 1 && x"},
      {"<img src=\"x.png\"/>", ""},
      {"  a\n\t b  ", "a b"},
  };
  for (const auto& [html, shown] : rows) EXPECT_EQ(QuestionPageModel::shownText(html), shown) << html;
}

}  // namespace
}  // namespace zorbe::test
