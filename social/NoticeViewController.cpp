/*
 * Shows one notice, a title above a read-only text, under a header with a back button. The title
 * and detail are kept in the controller and copied into the views by refresh, so they can be set
 * before or after the view loads.
 */
#include "social/NoticeViewController.h"

#include "app/NavHeaderView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

void NoticeViewController::setTitle(const std::string& value) {
  title = value;
  refresh();
}

void NoticeViewController::setDetail(const std::string& value) {
  detail_ = value;
  refresh();
}

// Before viewDidLoad both weak pointers are empty and nothing is drawn; the refresh at the end of
// viewDidLoad then shows the values set earlier.
void NoticeViewController::refresh() {
  if (auto label = titleLabel.lock()) label->text = title;
  if (auto text = textView.lock()) text->setText(detail_);
}

void NoticeViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::white());
  // The layout of the page: the title under the header, the text filling the rest.
  auto label = std::make_shared<Label>(Rect{15, 74, screen.width() - 30, 30});
  label->font = Font::boldSystem(18);
  label->textAlignment = TextAlignment::Center;
  view()->addSubview(label);
  // On a screen 568 high the text is 448 high and ends at 558, leaving 10 below it; the title
  // above ends at 104.
  auto text = std::make_shared<TextView>(Rect{10, 110, screen.width() - 20, screen.height() - 120});
  text->editable = false;
  text->font = Font::system(16);
  view()->addSubview(text);
  titleLabel = label;
  textView = text;

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "通知";
  header->leftButton->setBackgroundImage(Picture::named("back_n.png"));
  std::weak_ptr<NoticeViewController> weak =
      std::static_pointer_cast<NoticeViewController>(shared_from_this());
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  header->rightButon->setHidden(true);
  view()->addSubview(header);
  view()->bringSubviewToFront(*header);
  refresh();
}

void NoticeViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
