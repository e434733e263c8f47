/*
 * Collects region, grade, school system and stream for a temporary user, asks the service to
 * create the account and shows the main tab bar once a token is accepted. The user held by Single
 * is the shared state: viewDidLoad replaces it, the choices are written to it through editUser,
 * and the table rows and MakeTmpUser read it back. Changes are followed by a table reload, because
 * both the texts and the number of rows depend on that user. The creation request reports to this
 * object as its delegate, and the held request is dropped when it ends or when the pupil goes
 * back.
 */
#include "accounts/TempUserViewController.h"

#include "accounts/AccountFiles.h"
#include "accounts/RegionPickerPanel.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kPageName = "修改游客信息页面";

void alert(const std::string& message) { std::make_shared<AlertView>("温馨提示", message, "确定")->show(); }

// Both ends count: "11" and "13" bring up the stream row, "10" and "14" do not.
bool isSeniorGrade(const std::string& gradeID) {
  const long long id = text::integerValue(gradeID);
  return id >= 11 && id <= 13;
}

}  // namespace

// Builds the request without sending it. The stream goes out whatever the grade, so a pupil who
// never saw that row sends the "3" set in viewDidLoad.
ServiceRequest TempUserViewController::creationRequest(const User& user, const std::string& deviceCode) {
  ServiceRequest request(endpoints::oauth2_authtmpuser_screen);
  request.query("n", "1")
      .clientKeys()
      .query("gradeid", user.gradeID)
      .query("province", user.province)
      .query("city", user.city)
      .query("checkcode", deviceCode)
      .query("wenlitype", user.wenLiType)
      .query("gradetype", user.gradeType);
  return request;
}

// A grade without a five-four name falls through to the grade table even under type "1"; any other
// type goes straight to the table.
std::string TempUserViewController::gradeNameFor(const std::string& gradeID, const std::string& gradeType) {
  if (gradeType == "1") {
    if (auto name = GradeViewController::fiveFourGradeName(gradeID)) return *name;
  }
  return Grade::getGradeName(gradeID);
}

std::shared_ptr<User> TempUserViewController::user() const { return Single::sharedSingle().userInfo(); }

// Background readers hold the current user: a choice edits a copy, which then takes its place.
void TempUserViewController::editUser(const std::function<void(User&)>& edit) {
  // Without a current user the edit is dropped and nothing is created.
  auto current = user();
  if (!current) return;
  auto edited = std::make_shared<User>(*current);
  edit(*edited);
  // The swap comes last, so fields changed by one edit, such as a grade and its name, appear
  // together, and whoever took the old pointer keeps an object this edit has not touched.
  Single::sharedSingle().setUserInfo(std::move(edited));
}

void TempUserViewController::viewDidLoad() {
  // Whatever user was current is replaced here. The empty city and grade are what MakeTmpUser
  // tests to find a missing choice, while "0" and "3" are usable defaults, shown as 6-3学制 and 全部.
  auto fresh = std::make_shared<User>();
  fresh->gradeType = "0";
  fresh->wenLiType = "3";
  fresh->status = "-1";
  fresh->domain = "tmp.com";
  fresh->city = "";
  fresh->gradeID = "";
  Single::sharedSingle().setUserInfo(fresh);
  // One selection object is shared by the picker, the region row and selectOK, so all three see
  // the same state.
  region = std::make_shared<RegionSelection>();

  const Rect screen = Screen::mainScreen().bounds();
  // The handlers are stored in controls this page owns; a strong pointer in them would form a
  // cycle and keep the page alive. shared_from_this also requires that the page is already owned
  // by a shared_ptr.
  std::weak_ptr<TempUserViewController> weak =
      std::static_pointer_cast<TempUserViewController>(shared_from_this());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "个人设置";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  header->rightButon->setHidden(true);

  // The top 64 units are left to the header: a screen 568 high gives a table of 504.
  tableView =
      std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64}, TableViewStyle::Grouped);
  tableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  auto footer = std::make_shared<View>(Rect{0, 0, screen.width(), 44});
  auto enter = std::make_shared<Button>(Rect{20, 10, 280, 44});
  enter->setTitle("进 入");
  enter->setTitleColor(Color::white());
  enter->titleLabel()->font = applicationFont(18);
  enter->setBackgroundImage(Picture::named("login_btn"));
  enter->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->MakeTmpUser();
      },
      ControlEventTouchUpInside);
  footer->addSubview(enter);
  tableView->setTableFooterView(footer);
  tableView->dataSource = std::static_pointer_cast<TempUserViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<TempUserViewController>(shared_from_this()));
  view()->setBackgroundColor(Color::rgb255(241, 241, 241));
  view()->addSubview(tableView);
  view()->addSubview(header);
}

void TempUserViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void TempUserViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// The answer follows the current grade, so a grade change needs reloadData: choosing "12" after
// "9" turns three rows into four.
long TempUserViewController::numberOfRowsInSection(TableView&, long) {
  auto u = user();
  return u && isSeniorGrade(u->gradeID) ? 4 : 3;
}

// A new cell is built on each call, so labels from an earlier use cannot pile up in it.
std::shared_ptr<TableViewCell> TempUserViewController::cellForRowAtIndexPath(TableView&,
                                                                             IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "TempUserCell");
  cell->accessoryType = TableViewCellAccessory::DisclosureIndicator;
  auto selected = std::make_shared<View>();
  selected->setBackgroundColor(Color::rgb255(255, 251, 234));
  cell->setSelectedBackgroundView(selected);
  cell->accessoryView = nullptr;
  auto title = std::make_shared<Label>(Rect{20, 10, 80, 30});
  title->font = applicationFont(17);
  title->textColor = Color{0.2, 0.2, 0.2, 1};
  auto value = std::make_shared<Label>(Rect{90, 10, 185, 30});
  value->font = applicationFont(15);
  value->textColor = Color{0.6, 0.6, 0.6, 1};
  value->textAlignment = TextAlignment::Right;
  auto u = user();
  switch (indexPath.row) {
    case 0:
      title->text = "地域";
      // Until a confirmed city is stored the value stays blank, even if the selection already
      // holds a partial choice.
      if (u && !u->province.empty() && !u->city.empty()) value->text = region->inProgressText();
      break;
    case 1:
      title->text = "年级";
      if (u) value->text = gradeNameFor(u->gradeID, u->gradeType);
      break;
    case 2:
      title->text = "学制";
      value->text = u && u->gradeType == "1" ? "5-4学制" : "6-3学制";
      break;
    default: {
      title->text = "文理科";
      // With no user the stream counts as 3 and reads 全部; a code outside 1 to 3 leaves the text
      // empty.
      const int stream = u ? text::intValue(u->wenLiType) : 3;
      value->text = stream == 1 ? "文科" : stream == 2 ? "理科" : stream == 3 ? "全部" : "";
      break;
    }
  }
  cell->contentView()->addSubview(title);
  cell->contentView()->addSubview(value);
  return cell;
}

void TempUserViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  std::weak_ptr<TempUserViewController> weak =
      std::static_pointer_cast<TempUserViewController>(shared_from_this());
  switch (indexPath.row) {
    case 0:
      // The first callback stores the confirmed region in the user; the second only redraws the
      // table.
      RegionPickerPanel::openOver(
          *view(), region,
          [weak] {
            if (auto me = weak.lock()) me->selectOK();
          },
          [weak] {
            if (auto me = weak.lock()) me->clearCityPickerView();
          });
      break;
    case 1: {
      auto grades = std::make_shared<GradeViewController>();
      // The grade page hands its result back through changeGrade.
      grades->delegate = std::static_pointer_cast<TempUserViewController>(shared_from_this());
      if (auto nav = navigationController()) nav->pushViewController(grades, true);
      break;
    }
    case 2:
      // Titles and values are parallel lists and must keep the same order: a tap on index 1,
      // 5-4学制, passes "1".
      chooseBySheet({"6-3学制", "5-4学制"}, {"0", "1"}, &TempUserViewController::changeGradeType);
      break;
    default:
      // The list order differs from the codes here: index 0, 全部, passes "3", and index 2, 理科,
      // passes "2".
      chooseBySheet({"全部", "文科", "理科"}, {"3", "1", "2"}, &TempUserViewController::changeWenLiType);
      break;
  }
}

void TempUserViewController::chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                                           void (TempUserViewController::*apply)(const std::string&)) {
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), "取消", "", titles);
  std::weak_ptr<TempUserViewController> weak =
      std::static_pointer_cast<TempUserViewController>(shared_from_this());
  // The callback keeps its own copies of the values and the method pointer, since the parameters
  // are gone once this method returns.
  sheet->onClick = [weak, values, apply](ActionSheet& s, long index) {
    auto me = weak.lock();
    // Cancel and an index outside the list change nothing; the range test must come before values
    // is indexed.
    if (!me || index == s.cancelButtonIndex || index < 0 || index >= static_cast<long>(values.size())) return;
    ((*me).*apply)(values[index]);
  };
  sheet->showInView(*view());
}

void TempUserViewController::selectOK() {
  // With no confirmed pair the user keeps the former region, and the table is redrawn either way.
  if (auto ids = region->confirmedIds()) {
    editUser([&](User& u) {
      u.province = ids->first;
      u.city = ids->second;
    });
  }
  tableView->reloadData();
}

void TempUserViewController::clearCityPickerView() { tableView->reloadData(); }

void TempUserViewController::changeGrade(const Grade& chosen) {
  grade = chosen;
  // A grade with an empty id is remembered in the member but never reaches the user, so an earlier
  // choice stands.
  if (!chosen.gradeID.empty()) {
    editUser([&](User& u) {
      u.gradeID = chosen.gradeID;
      u.gradeName = gradeNameFor(chosen.gradeID, u.gradeType);
    });
  }
  tableView->reloadData();
}

void TempUserViewController::changeGradeType(const std::string& gradeType) {
  lastGradeType = gradeType;
  editUser([&](User& u) {
    u.gradeType = gradeType;
    // The same grade can have another name under the other system, so the name is worked out again
    // with the new type.
    u.gradeName = gradeNameFor(u.gradeID, gradeType);
  });
  tableView->reloadData();
}

void TempUserViewController::changeWenLiType(const std::string& wenLiType) {
  lastWenLiType = wenLiType;
  editUser([&](User& u) { u.wenLiType = wenLiType; });
  tableView->reloadData();
}

void TempUserViewController::MakeTmpUser() {
  auto u = user();
  if (!u) return;
  // City and grade have no default, so they are the two choices that can block the submission; the
  // first one missing gives the only alert.
  if (u->city.empty()) {
    alert("请选择您的地区");
    return;
  }
  if (u->gradeID.empty()) {
    alert("请选择您的年级");
    return;
  }
  if (hud) hud->hide(false);
  hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setLabelText("提交数据中...");
  // Each submission gets a new device code, written to file before the request that carries it is
  // started.
  const std::string code = AccountFiles::newDeviceCode();
  AccountFiles::writeDeviceCode(code);
  // An earlier request is cut off from this delegate before it is replaced, so its late answer
  // cannot clear the pointer to the new one.
  if (makeUserTokenRequest) makeUserTokenRequest->clearDelegatesAndCancel();
  makeUserTokenRequest = creationRequest(*u, code).build();
  makeUserTokenRequest->setShouldAttemptPersistentConnection(false);
  // requestFinished acts only on a reply with this tag.
  makeUserTokenRequest->setTag(kCreationTag);
  makeUserTokenRequest->setDelegate(std::static_pointer_cast<TempUserViewController>(shared_from_this()));
  makeUserTokenRequest->startAsynchronous();
}

void TempUserViewController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  if (hud) hud->hide(true, 0.5);
  makeUserTokenRequest.reset();
  if (request->tag() != kCreationTag) return;
  auto reply = ServiceRequest::parseReply(request->responseString());
  // This test must stay ahead of the token read below: get<std::string> throws on a value that is
  // not a string.
  if (!loginViewController::isAcceptedToken(reply)) {
    // A refusal: the service's words, and the pupil stays to try again.
    ProgressHUD::showError(loginViewController::refusalText(reply), 1);
    return;
  }
  auto& single = Single::sharedSingle();
  // The token is stored before the main page is shown and getUserInfo is called, so that both come
  // after it is in place.
  if (auto config = single.systemConfig()) config->setAccessToken(reply["accessToken"].get<std::string>());
  MainWindow::setRootViewController(single.mainTabBar);
  if (auto login = loginViewController::shared()) login->getUserInfo();
}

// The choices stay in the shared user, so pressing the button again submits them once more.
void TempUserViewController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  // What came of the reply may hold the new account's token: only its size is logged.
  const auto error = request->error();
  log::info("游客创建失败: 错误 {}, 已收到 {} 字节", error ? error->code : 0, request->responseData().size());
  makeUserTokenRequest.reset();
  if (!hud) return;
  // The progress display is reused for the message and goes after one second.
  hud->setMode(ProgressHUDMode::Text);
  hud->setLabelText("网络异常,请检查网络");
  hud->hide(true, 1);
}

void TempUserViewController::backVC() {
  // Cancelling before the pop keeps a late reply from switching the window to the main tab bar
  // after the pupil has left.
  if (makeUserTokenRequest) {
    makeUserTokenRequest->clearDelegatesAndCancel();
    makeUserTokenRequest.reset();
  }
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
