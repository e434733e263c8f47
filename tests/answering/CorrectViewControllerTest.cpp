/*
 * Follows the error report form from its first appearance to what it hands its delegate. The
 * fixture presents the form from a root controller and keeps a recorder as delegate, so a
 * submission shows up as one pair of reasons and remark. Tests tick rows through the table's user
 * selection path, edit the remark through its responder state, and press the button by sending it
 * a touch event.
 */
#include <gtest/gtest.h>

#include "answering/CorrectViewCell.h"
#include "answering/CorrectViewController.h"
#include "app/NavHeaderView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

struct Recorder : CorrectViewDlegate {
  std::vector<std::pair<std::string, std::string>> calls;
  void storeBtnClickedWithchosenResult(const std::string& reasons, const std::string& remark) override {
    calls.emplace_back(reasons, remark);
  }
};

class CorrectViewControllerTest : public UiTest {
 protected:
  // Members are initialised before this body runs, so the window, root, form and recorder already
  // exist. The delegate is set before the form is presented.
  CorrectViewControllerTest() {
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    form->delegate = recorder;
    root->presentViewController(form, false);
    form->view();
  }
  // The form exposes its button and remark as weak references, so these helpers return null once
  // the views are gone.
  std::shared_ptr<platform::Button> button() const { return form->storeBtn.lock(); }
  std::shared_ptr<platform::TextView> remark() const { return form->textView.lock(); }
  void tick(long row) {
    form->tableView()->layoutIfNeeded();
    form->tableView()->selectRowFromUser({0, row});
  }
  // Lays the table out before asking for the cell, then lays out the cell itself so its subviews
  // are ready to inspect. Returns null when there is no cell of this type at that row.
  std::shared_ptr<CorrectViewCell> row(long n) const {
    form->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<CorrectViewCell>(form->tableView()->cellForRowAtIndexPath({0, n}));
    if (cell) cell->layoutIfNeeded();
    return cell;
  }
  void submit() { button()->sendActionsForControlEvents(platform::ControlEventTouchUpInside); }

  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<CorrectViewController> form = std::make_shared<CorrectViewController>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(CorrectViewControllerTest, TheFormShowsFiveReasonsAndADisabledButton) {
  EXPECT_EQ(form->title, "我要纠错");
  EXPECT_EQ(form->navView->titleLabel->text, "我要纠错");
  EXPECT_EQ(form->tableView()->tableHeaderView(), form->navView);
  EXPECT_EQ(form->tableView()->tableHeaderView()->frame().height(), 66);
  const char* texts[] = {"解析不全或不详", "知识点标注错误或不全", "题目或答案中存在错误", "试题所用图表缺失",
                         "其他"};
  for (long n = 0; n < 5; ++n) {
    auto cell = row(n);
    ASSERT_TRUE(cell) << n;
    EXPECT_EQ(cell->titleLable->text, texts[n]);
    EXPECT_EQ(cell->tag, 1000 + n);
    EXPECT_EQ(cell->leftImageView->image().name(), "checkbox_n");
  }
  EXPECT_FALSE(button()->isEnabled());
  // The placeholder is the remark's actual text, which is why submitting has to tell it apart from
  // a typed remark.
  EXPECT_EQ(remark()->text(), "请输入备注");
}

// What each way through the form hands over, and whether the button was enabled before submitting.
TEST_F(CorrectViewControllerTest, SubmittingHandsOverTheTickedRowsAndTheRemark) {
  struct Case {
    const char* name;
    std::vector<long> ticks;  // rows tapped in order (a second tap unticks)
    bool touchRemark;
    std::string typed;  // replaces the remark's text after touching
    bool enabled;
    std::string reasons, remark;
  };
  // Touching the remark or tapping any row enables the button, even when the taps cancel out as in
  // {3, 3}. Reasons come out in row order with a comma after each, so taps on 4, 0, 2 give
  // "0,2,4,". A remark equal to the placeholder is handed over as empty, while the trailing space
  // of a typed one is kept.
  const Case cases[] = {
      {"touched only", {}, true, "", true, "", ""},
      {"touched and typed", {}, true, "图不清 ", true, "", "图不清 "},
      {"tick and untick", {3, 3}, false, "", true, "", ""},
      {"placeholder typed", {1}, true, "请输入备注", true, "1,", ""},
      {"rows 0, 2, 4", {4, 0, 2}, false, "", true, "0,2,4,", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ticks and the button's state belong to the form, so each case gets a new one. The previous
    // form is dismissed before root presents the next.
    form = std::make_shared<CorrectViewController>();
    form->delegate = recorder;
    recorder->calls.clear();
    root->dismissViewControllerAnimated(false);
    root->presentViewController(form, false);
    form->view();
    for (long r : c.ticks) tick(r);
    if (c.touchRemark) {
      // Taking focus clears the placeholder, so the case's text is set afterwards.
      ASSERT_TRUE(remark()->becomeFirstResponder());
      remark()->setText(c.typed);
    }
    EXPECT_EQ(button()->isEnabled(), c.enabled);
    submit();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].first, c.reasons);
    EXPECT_EQ(recorder->calls[0].second, c.remark);
  }
}

TEST_F(CorrectViewControllerTest, TouchingTheRemarkAgainKeepsWhatWasTyped) {
  ASSERT_TRUE(remark()->becomeFirstResponder());
  EXPECT_EQ(remark()->text(), "");
  EXPECT_EQ(remark()->textColor, platform::Color::black());
  remark()->typeText("少了图");
  // Dragging the table ends editing. The second focus must not clear the text, because it is no
  // longer the placeholder.
  form->scrollViewWillBeginDragging(*form->tableView());
  EXPECT_FALSE(remark()->isFirstResponder());
  ASSERT_TRUE(remark()->becomeFirstResponder());
  EXPECT_EQ(remark()->text(), "少了图");
}

TEST_F(CorrectViewControllerTest, ChecksFollowTheTicksThroughANewLayout) {
  tick(1);
  tick(3);
  tick(3);
  // Reloading makes the table ask for its cells again, so the checks have to come from the ticks
  // the form remembers. Row 3 was tapped twice and ends up unticked.
  form->tableView()->reloadData();
  for (long n = 0; n < 5; ++n) {
    EXPECT_EQ(row(n)->leftImageView->image().name(), n == 1 ? "checkbox_s" : "checkbox_n") << n;
    EXPECT_EQ(row(n)->isChosen(), n == 1) << n;
  }
}

// The keyboard lifts the whole form by its height over its own duration and brings it back.
TEST_F(CorrectViewControllerTest, TheFormRidesTheKeyboard) {
  const double height = form->view()->frame().height();
  ASSERT_TRUE(remark()->becomeFirstResponder());
  // The two heights cancel out, leaving minus the keyboard height, which is an upward shift.
  EXPECT_EQ(form->view()->transform().ty, height - platform::TextInput::kKeyboardHeight - height);
  remark()->resignFirstResponder();
  EXPECT_EQ(form->view()->transform().ty, 0);
}

TEST_F(CorrectViewControllerTest, TheBackButtonClosesWithoutAReport) {
  form->navView->leftButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // Lets the closing transition run to its end before looking at what root presents.
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_TRUE(recorder->calls.empty());
}

}  // namespace
}  // namespace zorbe::test
