#include "social/FriendDetailController.h"

#include "app/ApplicationFont.h"
#include "app/PictureAddress.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/AddFriendRequest.h"
#include "social/FriendsListCache.h"
#include "social/MyFriendController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

std::string FriendDetailController::shownText(const ordered_json& reply, const char* key, bool isPlace) {
  if (!reply.is_object()) return {};
  auto it = reply.find(key);
  if (it == reply.end()) return {};
  if (it->is_null()) return isPlace ? "来自火星 " : "";
  // A list or an object in a member of a text or a number is no value to show.
  if (it->is_structured()) return {};
  return it->is_string() ? it->get<std::string>() : text::valueText(*it);
}

std::shared_ptr<View> FriendDetailController::personPanel(const ordered_json& reply) {
  const double width = Screen::mainScreen().bounds().width();
  auto panel = std::make_shared<View>(Rect{0, 0, width, 75});
  panel->setBackgroundColor(Color::clear());
  auto avatar = std::make_shared<ImageView>(Rect{10, 8, 59, 59});
  ImageDownloadCache::shared().setImage(avatar, pictureAddress(shownText(reply, "Picture")).value_or(""),
                                        Picture::named("user"));
  panel->addSubview(avatar);
  auto name = std::make_shared<Label>(Rect{82, 0, width - 82, 44});
  name->text = shownText(reply, "RealName");
  name->font = applicationFont(17);
  name->textColor = Color{0.2, 0.2, 0.2, 1};
  name->setBackgroundColor(Color::clear());
  panel->addSubview(name);
  auto place = std::make_shared<Label>(Rect{82, 30, width - 82, 44});
  place->text = shownText(reply, "LocationName", true);
  place->font = applicationFont(15);
  place->textColor = Color{0.6, 0.6, 0.6, 1};
  place->setBackgroundColor(Color::clear());
  panel->addSubview(place);
  return panel;
}

void FriendDetailController::viewDidLoad() {
  view()->setBackgroundColor(Color{0.929, 0.929, 0.929, 1});
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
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
  getDetailInfo();
}

void FriendDetailController::getDetailInfo() {
  // Only an id of digits enters the address.
  if (!isDigitsID(uerID)) return;
  auto request = ServiceRequest(endpoints::report_getuserdoquestioninfo).pathId(uerID);
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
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

void FriendDetailController::builtUI() {
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<FriendDetailController>(shared_from_this());
  auto list =
      std::make_shared<TableView>(Rect{0, 60, screen.width(), screen.height() - 60}, TableViewStyle::Grouped);
  list->dataSource = me;
  list->setDelegate(me);
  view()->addSubview(list);
  table = list;
  if (auto header = navView.lock()) view()->bringSubviewToFront(*header);
}

std::shared_ptr<TableViewCell> FriendDetailController::cellForRowAtIndexPath(TableView&,
                                                                             IndexPath indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "FriendDetailPerson");
    cell->contentView()->addSubview(personPanel(responseDic));
    return cell;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "FriendDetailFigures");
  cell->textLabel()->text = "累计做题量";
  cell->textLabel()->font = applicationFont(18);
  cell->detailTextLabel()->text = shownText(responseDic, "QuestionCount");
  cell->detailTextLabel()->font = applicationFont(18);
  return cell;
}

std::shared_ptr<View> FriendDetailController::viewForFooterInSection(TableView&, long section) {
  if (section != 1) return nullptr;
  const double width = Screen::mainScreen().bounds().width();
  auto footer = std::make_shared<View>(Rect{0, 0, width, 130});
  auto button = std::make_shared<Button>(Rect{10, 32, width - 20, 40});
  button->setBackgroundColor(Color::white());
  button->setTitle(fromRank ? "添加好友" : "删除好友");
  button->setTitleColor(Color{0.2, 0.2, 0.2, 1});
  button->titleLabel()->font = applicationFont(18);
  button->layer.borderWidth = 0.5;
  button->layer.borderColor = Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
  button->layer.cornerRadius = 5;
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  button->addTarget(
      [weak](Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->fromRank)
          self->addfriend();
        else
          self->deleteBtnClick();
      },
      ControlEventTouchUpInside);
  footer->addSubview(button);
  return footer;
}

void FriendDetailController::addfriend() { AddFriendRequest::send(uerID); }

void FriendDetailController::deleteBtnClick() {
  if (!isDigitsID(uerID)) {
    ProgressHUD::showError("", 1);
    return;
  }
  auto request =
      ServiceRequest(endpoints::user_delete).pathId(uerID).query("isDelete", "false").query("typeID", "0");
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  dispatchGlobal(QueuePriority::Default, [request, weak] {
    const ServiceOutcome outcome = request.runSynchronous();
    const bool removed = outcome.json.is_object() && ServiceRequest::resultValue(outcome.json) != 0;
    const std::string msg = AddFriendRequest::shownMsg(outcome.json);
    dispatchMain([weak, removed, msg] {
      if (!removed) {
        ProgressHUD::showError(msg, 1);
        return;
      }
      ProgressHUD::showSuccess(msg, 1);
      auto self = weak.lock();
      auto nav = self ? self->navigationController() : nullptr;
      if (!nav) return;
      for (const auto& screen : nav->viewControllers())
        if (std::dynamic_pointer_cast<MyFriendController>(screen)) {
          nav->popToViewController(*screen, true);
          return;
        }
    });
  });
}

void FriendDetailController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
