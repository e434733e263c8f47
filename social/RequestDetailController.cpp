#include "social/RequestDetailController.h"

#include "app/ApplicationFont.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "social/FriendDetailController.h"
#include "social/FriendRequestController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

void RequestDetailController::viewDidLoad() {
  view()->setBackgroundColor(Color{0.929, 0.929, 0.929, 1});
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "详细资料";
  header->titleLabel->setBackgroundColor(Color::clear());
  header->titleLabel->adjustsFontSizeToFitWidth = true;
  header->titleLabel->font = applicationFont(header->titleLabel->font.size);
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  view()->addSubview(header);
  navView = header;
  const auto friendID = FriendAccept::friendIDOf(msgModel);
  if (!friendID) {
    builtUI();
    return;
  }
  auto request = ServiceRequest(endpoints::report_getuserdoquestioninfo).pathId(*friendID);
  dispatchGlobal(QueuePriority::Default, [request, weak] {
    const ServiceOutcome outcome = request.runSynchronous();
    ordered_json reply = outcome.json.is_object() ? outcome.json : ordered_json::object();
    dispatchMain([weak, reply] {
      auto self = weak.lock();
      if (!self) return;
      self->responseDic = reply;
      self->builtUI();
    });
  });
}

void RequestDetailController::builtUI() {
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<RequestDetailController>(shared_from_this());
  auto list =
      std::make_shared<TableView>(Rect{0, 60, screen.width(), screen.height() - 60}, TableViewStyle::Grouped);
  list->setBackgroundColor(view()->backgroundColor());
  list->dataSource = me;
  list->setDelegate(me);
  view()->addSubview(list);
  table = list;
  if (auto header = navView.lock()) view()->bringSubviewToFront(*header);
}

std::shared_ptr<TableViewCell> RequestDetailController::cellForRowAtIndexPath(TableView&,
                                                                              IndexPath indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "RequestDetailPerson");
    cell->contentView()->addSubview(FriendDetailController::personPanel(responseDic));
    return cell;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "RequestDetailFigures");
  cell->textLabel()->text = "累计做题量";
  cell->textLabel()->font = applicationFont(18);
  cell->detailTextLabel()->text = FriendDetailController::shownText(responseDic, "QuestionCount");
  cell->detailTextLabel()->font = applicationFont(18);
  return cell;
}

std::shared_ptr<View> RequestDetailController::viewForFooterInSection(TableView&, long section) {
  if (section != 1) return nullptr;
  const double width = Screen::mainScreen().bounds().width();
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  auto footer = std::make_shared<View>(Rect{0, 0, width, 130});
  auto make = [&](double y, const char* title) {
    auto button = std::make_shared<Button>(Rect{10, y, width - 20, 40});
    button->setBackgroundColor(Color::white());
    button->setTitle(title);
    button->setTitleColor(Color{0.2, 0.2, 0.2, 1});
    button->titleLabel()->font = applicationFont(18);
    button->layer.borderWidth = 0.5;
    button->layer.borderColor = Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
    button->layer.cornerRadius = 5;
    footer->addSubview(button);
    return button;
  };
  if (!acceptButton_) {
    acceptButton_ = make(32, "同意请求");
    acceptButton_->setTitle("已同意", ControlStateDisabled);
    acceptButton_->setTitleColor(Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}, ControlStateDisabled);
    acceptButton_->addTarget(
        [weak](Control&) {
          if (auto self = weak.lock()) self->accept();
        },
        ControlEventTouchUpInside);
  } else {
    footer->addSubview(acceptButton_);
  }
  acceptBtn = acceptButton_;
  auto cancel = make(85, "取消");
  cancel->addTarget(
      [weak](Control&) {
        log::info("取消");
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  return footer;
}

void RequestDetailController::accept() {
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  FriendAccept::accept(msgModel, true, [weak](bool accepted) {
    auto self = weak.lock();
    if (!self || !accepted || !self->acceptButton_) return;
    self->acceptButton_->setEnabled(false);
    self->acceptButton_->setUserInteractionEnabled(false);
  });
}

void RequestDetailController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
