/*
 * Builds a fixed 280 by 160 panel on a dimmed background, all in the constructor, and adds the
 * whole view to contenterView only when show() is called. The button leads to hideRemindView(),
 * which takes the view away again. show() uses shared_from_this(), so the object must be owned by
 * a shared_ptr.
 */
#include "app/RemindView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;

RemindView::RemindView(Rect frame, std::shared_ptr<View> atView, const std::string& imageName,
                       const std::string& title, const std::string& message)
    : View(frame), contenterView(std::move(atView)) {
  setBackgroundColor(Color{0, 0, 0, 0.7});
  // The starting height, 50 on a screen exactly 568 high and 120 on others, lasts only without an
  // atView; otherwise setCenter() below moves the panel.
  const bool tall = Screen::mainScreen().bounds().height() == 568;
  mainView = std::make_shared<View>(Rect{20, tall ? 50.0 : 120.0, 280, 160});
  mainView->setBackgroundColor(Color::white());
  if (contenterView) mainView->setCenter(contenterView->center());
  addSubview(mainView);

  auto header = std::make_shared<ImageView>(Rect{0, 0, 280, 44});
  header->setImage(Picture::named("pingceheader.png"));
  mainView->addSubview(header);
  titleLabel = std::make_shared<Label>(Rect{0, 44, 280, 30});
  titleLabel->font = Font::boldSystem(20);
  titleLabel->textAlignment = TextAlignment::Center;
  titleLabel->text = title;
  mainView->addSubview(titleLabel);
  alertImageView = std::make_shared<ImageView>(Rect{20, 80, 30, 30});
  alertImageView->setImage(Picture::named(imageName));
  mainView->addSubview(alertImageView);
  msgLabel = std::make_shared<Label>(Rect{60, 76, 200, 40});
  msgLabel->font = Font::system(13);
  msgLabel->numberOfLines = 2;
  msgLabel->text = message;
  mainView->addSubview(msgLabel);
  cancelBtn = std::make_shared<Button>(Rect{20, 118, 240, 36});
  cancelBtn->setBackgroundImage(Picture::named("SIAlertView.bundle/button-default"));
  cancelBtn->setBackgroundImage(Picture::named("SIAlertView.bundle/button-default-d"),
                                ControlStateHighlighted);
  cancelBtn->setTitle("确认");
  cancelBtn->setTitleColor(Color{0.4, 0.4, 0.4, 1});
  cancelBtn->addTarget(
      [this](Control&) {
        // Leaving the superview may drop the last other reference to the panel, so this one keeps
        // it alive until the action returns.
        auto keep = shared_from_this();
        hideRemindView();
      },
      ControlEventTouchUpInside);
  mainView->addSubview(cancelBtn);
}

void RemindView::show() {
  if (contenterView) contenterView->addSubview(shared_from_this());
  LayerAnimation pop;
  pop.keyPath = "transform.scale";
  pop.values = {0.01, 1.1, 0.9, 1};
  // The times are fractions of the 0.3 s duration: the 1.1 overshoot falls at 0.15 s and the 0.9
  // dip at 0.225 s.
  pop.keyTimes = {0.2, 0.5, 0.75, 1};
  pop.timingFunctions = {"easeInEaseOut", "easeInEaseOut", "easeInEaseOut", "easeInEaseOut"};
  pop.duration = 0.3;
  mainView->addAnimation("bouce", pop);
  if (bookView) bookView->setAlpha(0);
}

void RemindView::hideRemindView() {
  setAlpha(0);
  removeFromSuperview();
}

}  // namespace zorbe
