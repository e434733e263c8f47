/*
 * Lets a registered user make the same four choices and sends them as separate profile updates,
 * one after another. Choices go through editUser into the user held by Single, and groupOf takes
 * each step's fields from there. updateData checks city and grade and starts step 1; an accepted
 * reply makes stepReplied send the next step, until finish stores the user and shows the main tab
 * bar. step_ holds the step under way, and a new chain starts only when it is 0. A refusal or a
 * transport failure ends the chain.
 */
#include "accounts/UpdateDataViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/ProfileUpdate.h"
#include "accounts/RegionPickerPanel.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "accounts/TempUserViewController.h"
#include "accounts/loginViewController.h"
#include "app/CustomTabBar.h"
#include "app/MainWindow.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

constexpr const char* kPageName = "修改游客信息页面";
// stepReplied stops the chain here, so a further step needs a larger number as well as its own
// case in groupOf.
constexpr int kLastStep = 4;

std::shared_ptr<User> currentUser() { return Single::sharedSingle().userInfo(); }

// The ids 11, 12 and 13 add the stream row. TempUserViewController.cpp has its own copy of this
// test, so a change of range belongs in both.
bool isSeniorGrade(const std::string& gradeID) {
  const long long id = text::integerValue(gradeID);
  return id >= 11 && id <= 13;
}

// The field group of a step, from the current user as it is when the step is sent.
ordered_json groupOf(int step, const User& user) {
  // Step 1 is the only one with two fields. The default case serves step 4, which is sent for
  // every grade, so a junior pupil's update carries the stream too, "3" if it was never changed.
  switch (step) {
    case 1:
      return {{"Province", user.province}, {"City", user.city}};
    case 2:
      return {{"GradeID", user.gradeID}};
    case 3:
      return {{"GradeType", user.gradeType}};
    default:
      return {{"WenLiType", user.wenLiType}};
  }
}

}  // namespace

// The edit is made on a copy that then replaces the shared user, so a holder of the old pointer
// does not see its object change. With no current user nothing happens.
void UpdateDataViewController::editUser(const std::function<void(User&)>& edit) {
  auto current = currentUser();
  if (!current) return;
  auto edited = std::make_shared<User>(*current);
  edit(*edited);
  Single::sharedSingle().setUserInfo(std::move(edited));
}

void UpdateDataViewController::viewDidLoad() {
  // The current user is edited, not replaced by an empty one, because sendStep needs its userID.
  // The emptied city and grade force a fresh choice, as updateData refuses to start without them.
  editUser([](User& u) {
    u.gradeType = "0";
    u.wenLiType = "3";
    u.city = "";
    u.gradeID = "";
  });
  region = std::make_shared<RegionSelection>();
  // The button and header callbacks hold the page weakly, so controls owned by the page do not
  // keep it alive.
  std::weak_ptr<UpdateDataViewController> weak =
      std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
  const Rect screen = Screen::mainScreen().bounds();
  tableView =
      std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64}, TableViewStyle::Grouped);
  tableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  auto footer = std::make_shared<View>(Rect{0, 0, screen.width(), 64});
  AccountFormViews::addButton(*footer, {20, 10, 280, 44}, "", "newjr_btn.png", "", Font::system(17),
                              Color::white(),
                              [weak] {
                                if (auto me = weak.lock()) me->updateData();
                              })
      ->setIdentifier("updateData");
  tableView->setTableFooterView(footer);
  tableView->dataSource = std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<UpdateDataViewController>(shared_from_this()));
  view()->setBackgroundColor(Color::rgb255(241, 241, 241));
  view()->addSubview(tableView);
  AccountFormViews::addHeader(*view(), "个人设置", [weak] {
    if (auto me = weak.lock()) me->backVC();
  });
}

void UpdateDataViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void UpdateDataViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Counted from the current grade at each call, which is why changeGrade reloads the table; the
// fourth row is the stream.
long UpdateDataViewController::numberOfRowsInSection(TableView&, long) {
  auto u = currentUser();
  return u && isSeniorGrade(u->gradeID) ? 4 : 3;
}

std::shared_ptr<TableViewCell> UpdateDataViewController::cellForRowAtIndexPath(TableView&,
                                                                               IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "UpdateDataCell");
  cell->accessoryType = TableViewCellAccessory::DisclosureIndicator;
  auto title = std::make_shared<Label>(Rect{20, 10, 80, 30});
  title->font = Font::system(17);
  title->textColor = Color{0.2, 0.2, 0.2, 1};
  auto value = std::make_shared<Label>(Rect{90, 10, 185, 30});
  value->font = Font::system(15);
  value->textColor = Color{0.6, 0.6, 0.6, 1};
  value->textAlignment = TextAlignment::Right;
  auto u = currentUser();
  switch (indexPath.row) {
    case 0: {
      title->text = "地域";
      // The prompt appears both when an id is missing and when the selection has no text to show.
      const std::string shown = u && !u->province.empty() && !u->city.empty() ? region->inProgressText() : "";
      value->text = shown.empty() ? "请选择地区" : shown;
      break;
    }
    case 1:
      title->text = "年级";
      if (u && !u->gradeID.empty()) {
        // Under type "1" the five-four name wins, and a grade without one keeps the name already
        // stored; under another type the grade table decides.
        const std::string name = u->gradeType == "1" && GradeViewController::fiveFourGradeName(u->gradeID)
                                     ? *GradeViewController::fiveFourGradeName(u->gradeID)
                                 : u->gradeType == "1" ? u->gradeName
                                                       : Grade::getGradeName(u->gradeID);
        // Drawing this row can replace the shared user, to bring the stored name in line with the
        // one shown. The comparison avoids a new copy at every redraw. The local u still points to
        // the former object afterwards.
        if (name != u->gradeName) editUser([&](User& edited) { edited.gradeName = name; });
        value->text = name;
      } else {
        value->text = "请选择年级";
      }
      break;
    case 2:
      title->text = "学制";
      value->text = u && u->gradeType == "1" ? "5-4学制" : "6-3学制";
      break;
    default: {
      title->text = "文理科";
      const std::string stream = u ? u->wenLiType : "";
      // No user, or a code other than "1", "2" and "3", leaves the value empty.
      value->text = stream == "1" ? "文科" : stream == "2" ? "理科" : stream == "3" ? "全部" : "";
      break;
    }
  }
  cell->contentView()->addSubview(title);
  cell->contentView()->addSubview(value);
  return cell;
}

void UpdateDataViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  std::weak_ptr<UpdateDataViewController> weak =
      std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
  switch (indexPath.row) {
    case 0:
      // Only a confirmed region has an effect; the second callback is empty, so the table is not
      // redrawn for it.
      RegionPickerPanel::openOver(
          *view(), region,
          [weak] {
            if (auto me = weak.lock()) me->changeUserCity();
          },
          [] {});
      break;
    case 1: {
      auto grades = std::make_shared<GradeViewController>();
      grades->delegate = std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
      if (auto nav = navigationController()) nav->pushViewController(grades, true);
      break;
    }
    case 2:
      // Entries at the same index belong together in the two lists: 6-3学制 passes "0" and 5-4学制
      // passes "1".
      chooseBySheet({"6-3学制", "5-4学制"}, {"0", "1"}, &UpdateDataViewController::changeGradeType);
      break;
    default:
      // 全部 is listed first but has code "3", so the code cannot be derived from the index.
      chooseBySheet({"全部", "文科", "理科"}, {"3", "1", "2"}, &UpdateDataViewController::changeWenLiType);
      break;
  }
}

// One sheet serves both choices: the method pointer says which change method receives the chosen
// value.
void UpdateDataViewController::chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                                             void (UpdateDataViewController::*apply)(const std::string&)) {
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), "取消", "", titles);
  std::weak_ptr<UpdateDataViewController> weak =
      std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
  sheet->onClick = [weak, values, apply](ActionSheet& s, long index) {
    auto me = weak.lock();
    // The page may be gone by the time of the tap, and the index may be that of the cancel button;
    // in both cases nothing is applied.
    if (!me || index == s.cancelButtonIndex || index < 0 || index >= static_cast<long>(values.size())) return;
    ((*me).*apply)(values[index]);
  };
  sheet->showInView(*view());
}

void UpdateDataViewController::changeUserCity() {
  // Province and city are stored together and only as a confirmed pair; otherwise the former
  // region stays.
  if (auto ids = region->confirmedIds()) {
    editUser([&](User& u) {
      u.province = ids->first;
      u.city = ids->second;
    });
  }
  tableView->reloadData();
}

void UpdateDataViewController::changeGrade(const Grade& chosen) {
  // An empty id is ignored altogether: neither the member nor the user changes and the table is
  // not redrawn.
  if (chosen.gradeID.empty()) return;
  grade = chosen;
  editUser([&](User& u) {
    u.gradeID = chosen.gradeID;
    // The name is stored as the grade page gave it; the reload lets the grade row replace it if
    // the school system calls for another.
    u.gradeName = chosen.gradeName;
  });
  tableView->reloadData();
}

void UpdateDataViewController::changeGradeType(const std::string& code) {
  xuezhiselected = code;
  editUser([&](User& u) {
    u.gradeType = code;
    // The name is recomputed with the new code, by the same rule as on the temporary user's page.
    u.gradeName = TempUserViewController::gradeNameFor(u.gradeID, code);
  });
  tableView->reloadData();
}

void UpdateDataViewController::changeWenLiType(const std::string& code) {
  wenliselected = code;
  editUser([&](User& u) { u.wenLiType = code; });
  tableView->reloadData();
}

void UpdateDataViewController::updateData() {
  // A second press while a chain is running is ignored, so two chains cannot interleave their
  // steps.
  if (step_ != 0) return;
  auto u = currentUser();
  if (!u) return;
  if (u->city.empty()) return ReplyText::alert("温馨提示", "请选择您的地区");
  if (u->gradeID.empty()) return ReplyText::alert("温馨提示", "请选择您的年级");
  // A display left from an earlier attempt, perhaps still fading out, is removed before the new
  // one is added.
  if (hud) hud->removeFromSuperview();
  hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setLabelText("提交数据中...");
  sendStep(1);
}

void UpdateDataViewController::sendStep(int step) {
  // The user is fetched again for each step, since editUser may have put another object in place
  // since the last one.
  auto u = currentUser();
  if (!u) return;
  step_ = step;
  std::weak_ptr<UpdateDataViewController> weak =
      std::static_pointer_cast<UpdateDataViewController>(shared_from_this());
  // The step number is captured by value, so the reply is handled as the answer to the step it was
  // sent for, whatever step_ holds by then.
  request_ = RequestCompletion::start(ProfileUpdate::request(u->userID, groupOf(step, *u)), step,
                                      [weak, step](const ServiceOutcome& outcome) {
                                        if (auto me = weak.lock()) me->stepReplied(step, outcome);
                                      });
}

void UpdateDataViewController::stepReplied(int step, const ServiceOutcome& outcome) {
  // This has to come first: sendStep below stores the next request in the same member, and a later
  // reset would drop it.
  request_.reset();
  // Transport failure is tested before acceptance. It gives up the chain at any step without
  // undoing those already accepted, points the pupil to the menu where the data can be changed,
  // and calls getUserInfo if there is a login controller.
  if (outcome.isTransportFailure()) {
    step_ = 0;
    if (hud) {
      hud->setMode(ProgressHUDMode::Text);
      hud->setLabelText("网络异常,请到'个人中心'菜单下修改信息");
      hud->hide(true, 2);
    }
    Single::sharedSingle().isReg = false;
    if (auto login = loginViewController::shared()) login->getUserInfo();
    return;
  }
  if (!ProfileUpdate::isAccepted(outcome)) {
    // The pupil stays and may send the whole chain again.
    step_ = 0;
    if (hud) hud->hide(true);
    ReplyText::alert("温馨提示", ReplyText::refusal(outcome.json));
    return;
  }
  // Steps 1 to 3 lead to the next one; an accepted step 4 falls through to finish.
  if (step < kLastStep) {
    sendStep(step + 1);
    return;
  }
  finish();
}

void UpdateDataViewController::finish() {
  step_ = 0;
  if (hud) hud->hide(true, 0.5);
  auto& single = Single::sharedSingle();
  single.isReg = false;
  // UpdateUserInfo is reached only after all four updates were accepted, and it runs before the
  // main tab bar becomes the root.
  if (auto u = currentUser()) User::UpdateUserInfo(*u);
  MainWindow::setRootViewController(single.mainTabBar);
}

// Leaving cancels the request but does not undo the choices, which remain in the shared user.
void UpdateDataViewController::backVC() {
  if (request_) request_->cancel();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
