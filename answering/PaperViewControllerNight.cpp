// The answering screen's night mode and text size: the tool bar's night and font buttons.
#include <cmath>

#include "answering/PaperViewController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Question.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

namespace zorbe {

using platform::Picture;
using platform::Rect;
using platform::View;

namespace {

// Switches night mode and text size, shows the change at once or by animation and saves the choice
// in the system configuration. A night toggle is a chain of two animations: a picture slides below
// the screen, is exchanged there and slides back, and only then do the dark layer, the button and
// the saved setting change. The button is disabled meanwhile so that toggles do not overlap.
constexpr double kNightPictureSize = 154, kNightPictureX = 83;
constexpr double kNightStepSeconds = 1.0;  // each half of the toggle's picture move
constexpr double kFontLimitNoticeSeconds = 0.5;

double screenHeight() { return std::floor(platform::Screen::mainScreen().bounds().height()); }
// Centres the picture vertically at a whole coordinate: a height of 667 gives floor(333.5) - 77 =
// 256.
Rect nightPictureRest() {
  return {kNightPictureX, std::floor(screenHeight() / 2) - kNightPictureSize / 2, kNightPictureSize,
          kNightPictureSize};
}
// The top edge lies on the screen's bottom edge, so the picture is just out of sight.
Rect nightPictureHidden() { return {kNightPictureX, screenHeight(), kNightPictureSize, kNightPictureSize}; }

void setNightButtonPictures(platform::Button& button, bool night) {
  button.setImage(Picture::named(night ? "d_night.png" : "d_day.png"), platform::ControlStateNormal);
  button.setImage(Picture::named(night ? "d_night_h.png" : "d_day_h.png"), platform::ControlStateHighlighted);
}

}  // namespace

// Only builds the two views; the caller adds them. The dark layer takes no touches, so the
// controls beneath it stay usable.
void PaperViewController::makeNightOverlay(bool moon) {
  moonView = std::make_shared<View>(platform::Screen::mainScreen().bounds());
  moonView->setBackgroundColor(platform::Color::black());
  moonView->setAlpha(0.4);
  moonView->setUserInteractionEnabled(false);
  nightImageView = std::make_shared<platform::ImageView>(nightPictureRest());
  nightImageView->setImage(Picture::named(moon ? "黑夜.png" : "白天.png"));
}

// Takes the direction from the button's selected state, which changes only when the animations are
// over. Turning off needs the views of an earlier makeNightOverlay, since they are built here only
// when turning on.
void PaperViewController::changeNight() {
  // Untouchable while a toggle runs.
  if (!nightButton || !nightButton->isUserInteractionEnabled()) return;
  const bool turningOn = !nightButton->isSelected();
  std::weak_ptr<PaperViewController> weak = self();
  if (turningOn) {
    if (!moonView) makeNightOverlay(false);
    view()->addSubview(moonView);
    view()->addSubview(nightImageView);
    // The dark layer appears only after the picture has moved down and up again.
    moonView->setHidden(true);
  }
  nightImageView->setAlpha(1);
  View::animate(
      kNightStepSeconds,
      [weak] {
        auto me = weak.lock();
        if (!me) return;
        me->nightButton->setUserInteractionEnabled(false);
        me->nightImageView->setFrame(nightPictureHidden());
      },
      [weak, turningOn](bool) {
        auto me = weak.lock();
        if (!me) return;
        me->nightImageView->setFrame(nightPictureHidden());
        // The picture is exchanged while it lies below the screen, so the change is not seen.
        me->nightImageView->setImage(Picture::named(turningOn ? "黑夜.png" : "白天.png"));
        View::animate(
            kNightStepSeconds,
            [weak] {
              if (auto again = weak.lock()) again->nightImageView->setFrame(nightPictureRest());
            },
            [weak, turningOn](bool) {
              auto me = weak.lock();
              if (!me) return;
              me->nightButton->setUserInteractionEnabled(true);
              me->nightImageView->setFrame(nightPictureRest());
              // The picture is made transparent, not removed; the next toggle sets its alpha back
              // to 1.
              me->nightImageView->setAlpha(0);
              if (turningOn) {
                me->moonView->setHidden(false);
              } else {
                me->moonView->removeFromSuperview();
              }
              me->nightButton->setSelected(turningOn);
              setNightButtonPictures(*me->nightButton, turningOn);
              // Saved last, so a screen that goes away during the animation leaves the setting as
              // it was.
              auto config = Single::sharedSingle().systemConfig();
              config->setIsNight(turningOn);
              config->saveIsNight();
            });
      });
}

// Tag 101 means smaller and any other sender larger. The presses keep the step within -1 to 1:
// from 0 the larger button gives 1, and the next press only shows the notice.
void PaperViewController::changeFont(platform::Button& sender) {
  auto config = Single::sharedSingle().systemConfig();
  const long long step = config->fontSize();
  const bool smaller = sender.tag == 101;
  if (smaller ? step < 0 : step >= 1) {
    // Writing the limit also brings a stored step beyond it back into range: a 3 becomes 1 when
    // larger is pressed.
    config->setFontSize(smaller ? -1 : 1);
    config->saveFontSize();
    auto hud = platform::ProgressHUD::showHUDAddedTo(*view(), true);
    hud->setMode(platform::ProgressHUDMode::Text);
    hud->setLabelText(smaller ? "字体过小" : "字体过大");
    hud->hide(true, kFontLimitNoticeSeconds);
    return;
  }
  const long long next = smaller ? step - 1 : step + 1;
  config->setFontSize(next);
  config->saveFontSize();
  paperWebView->postMessage("changeFontSize", {{"addSize", next}});
  if (isCompound()) {
    // Steps -1, 0 and 1 give 13px, 14px and 15px for the body of a compound question, which has
    // its own web view.
    bigQuestionBodyWebView->postMessage("showBody", {{"fontSize", std::to_string(14 + next) + "px"},
                                                     {"title", currentBigQuestion->questionBody}});
  }
}

}  // namespace zorbe
