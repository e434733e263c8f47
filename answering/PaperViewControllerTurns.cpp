// The answering screen's moves between questions and sub-questions, the page turn, the swipes and
// the divider between a compound question's body and its sub-question's page.
#include <cmath>

#include "answering/PaperViewController.h"
#include "app/NavHeaderView.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe {

using platform::Rect;
using platform::View;

namespace {

void removePage(std::shared_ptr<platform::WebView>& page) {
  if (page) page->removeFromSuperview();
}

}  // namespace

// The caller must make sure that a next question exists, as handleSwipeFrom does.
void PaperViewController::nextBigQuestion() {
  // A page still held here belongs to a turn that has not finished. getCurrentQuestion is about to
  // overwrite the pointer, after which that view could no longer be taken off the screen through
  // it.
  if (paperWebViewTwo) paperWebViewTwo->removeFromSuperview();
  ++indexOfCurrentBigQuestion;
  indexOfCurrentSmallQuestion = 0;
  getCurrentQuestion();
  turn(true);
}

void PaperViewController::lastBigQuestion() {
  if (paperWebViewTwo) paperWebViewTwo->removeFromSuperview();
  --indexOfCurrentBigQuestion;
  // Going back also opens a compound question at its first sub-question, not at its last.
  indexOfCurrentSmallQuestion = 0;
  getCurrentQuestion();
  turn(false);
}

void PaperViewController::nextSmallQuestion() {
  if (paperWebViewTwo) paperWebViewTwo->removeFromSuperview();
  // With three sub-questions and index 2 the sizes match, 3 against 2 + 1, and the move goes on to
  // the next big question.
  if (static_cast<long long>(currentBigQuestion->smallQuestionArray.size()) ==
      indexOfCurrentSmallQuestion + 1) {
    nextBigQuestion();
    return;
  }
  ++indexOfCurrentSmallQuestion;
  getCurrentQuestion();
  turn(true);
}

void PaperViewController::lastSamllQuestion() {
  if (paperWebViewTwo) paperWebViewTwo->removeFromSuperview();
  // Before the first sub-question lies the previous big question, so the index never drops below 0
  // here.
  if (indexOfCurrentSmallQuestion == 0) {
    lastBigQuestion();
    return;
  }
  --indexOfCurrentSmallQuestion;
  getCurrentQuestion();
  turn(false);
}

void PaperViewController::turn(bool forward) {
  auto root = view();
  platform::LayerAnimation curl;
  curl.keyPath = forward ? "pageCurl.fromRight" : "pageCurl.fromLeft";
  curl.duration = kTurnDuration;
  // The callback holds the screen weakly, so a turn that ends after the screen is gone does
  // nothing and does not keep it alive.
  std::weak_ptr<PaperViewController> weak = self();
  curl.didStop = [weak](bool) {
    if (auto me = weak.lock()) me->animationDidStop();
  };
  // The new page went in beneath every view; the turn puts it over the page it replaces.
  const auto& subviews = root->subviews();
  if (subviews.size() >= 2) {
    // Both pointers are copied before the removal changes the list, and the copy keeps the new
    // page alive while it has no parent. The order new, old becomes old, new.
    auto first = subviews[0];
    auto second = subviews[1];
    first->removeFromSuperview();
    root->insertSubviewAbove(first, *second);
  }
  // Both buttons stay off until animationDidStop, so a tap cannot start another move during the
  // turn.
  nextOrDoneButton->setUserInteractionEnabled(false);
  lastButton->setUserInteractionEnabled(false);
  turning_ = true;
  root->addAnimation("pageCurl", std::move(curl));
}

// Ends what turn began. The title changes only now, once the new page is in full view, and the
// replaced page is removed and released.
void PaperViewController::animationDidStop() {
  turning_ = false;
  navView->titleLabel->text = titleText();
  removePage(paperWebViewTwo);
  paperWebViewTwo = nullptr;
  nextOrDoneButton->setUserInteractionEnabled(true);
  lastButton->setUserInteractionEnabled(true);
}

// A swipe to the right goes back without conditions on the answer; a swipe to the left goes
// forward only from an answered question. At either end of the paper nothing moves.
void PaperViewController::handleSwipeFrom(platform::SwipeGestureRecognizer& recognizer) {
  if (recognizer.direction == platform::SwipeRight) {
    hiddenBottomViewTwo(*navView->rightButon);
    if (isCompound() && indexOfCurrentSmallQuestion >= 1) {
      lastSamllQuestion();
    } else if (indexOfCurrentBigQuestion >= 1) {
      lastBigQuestion();
    }
    return;
  }
  if (recognizer.direction != platform::SwipeLeft) return;
  hiddenBottomViewTwo(*navView->rightButon);
  auto item = answeredQuestion();
  // Moving on needs a stored result and an isRight other than -1.
  if (!item || !item->userAttributes || item->userAttributes->userResult.empty() ||
      platform::text::intValue(item->userAttributes->isRight) == -1) {
    return;
  }
  // The size is cast to a signed type before 1 is subtracted, so an empty list gives -1 and not a
  // huge number.
  if (isCompound() && indexOfCurrentSmallQuestion <
                          static_cast<long long>(currentBigQuestion->smallQuestionArray.size()) - 1) {
    nextSmallQuestion();
  } else if (indexOfCurrentBigQuestion < static_cast<long long>(currentPaper->questionArray.size()) - 1) {
    nextBigQuestion();
  }
}

// Runs for each event of the drag and applies just the movement since the last one, which works
// because the translation is set back to zero at the end.
void PaperViewController::moveDownButton(platform::PanGestureRecognizer& recognizer) {
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  double d = recognizer.translationInView(view().get()).y;
  // Outside these limits the divider stops following the finger. On a screen 568 high the lower
  // limit is 444.
  if (downButton->frame().y() < 0 || downButton->frame().y() > H - 124) d = 0;
  const double c = std::ceil(d);
  auto grow = [](View& v, double dy, double dh) {
    Rect f = v.frame();
    v.setFrame({f.x(), f.y() + dy, f.width(), f.height() + dh});
  };
  grow(*BigQuestionBodyView, 0, c);
  downButton->setFrame({downButton->frame().x(), downButton->frame().y() + c, W, 30});
  grow(*bigQuestionBodyWebView, 0, c);
  // The page's top moves by c while its height shrinks by c, so its bottom edge stays put as the
  // body grows.
  grow(*paperWebView, c, -c);

  if (recognizer.state() == platform::GestureState::Ended) {
    // Local copies let the animation blocks own the views they move without capturing this screen.
    std::shared_ptr<View> body = BigQuestionBodyView, divider = downButton;
    std::shared_ptr<View> bodyPage = bigQuestionBodyWebView, page = paperWebView;
    // A page left too small springs back to a height of 150. On a screen 568 high the divider
    // returns to 350, the page to 424 and the body to a height of 380.
    if (page->frame().height() < 80) {
      View::animate(0.5, [=] {
        Rect b = body->frame();
        body->setFrame({b.x(), b.y(), b.width(), H - 188});
        divider->setFrame({divider->frame().x(), H - 218, W, 30});
        Rect p = bodyPage->frame();
        bodyPage->setFrame({p.x(), p.y(), p.width(), H - 218});
        Rect q = page->frame();
        page->setFrame({q.x(), H - 144, q.width(), 150});
      });
    }
    // The opposite case: a body page of 70 or less gets exactly 70, with the divider directly
    // below it.
    if (bodyPage->frame().height() <= 70) {
      View::animate(0.5, [=] {
        body->setFrame({0, 64, W, 100});
        divider->setFrame({divider->frame().x(), 70, W, 30});
        bodyPage->setFrame({0, 0, W, 70});
        page->setFrame({0, 147, W, H - 125});
      });
    }
  }
  recognizer.setTranslation({0, 0}, view().get());
}

}  // namespace zorbe
