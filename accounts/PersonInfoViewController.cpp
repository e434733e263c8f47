/*
 * Shows the signed-in user's profile in a table of two sections and sends each edit to the service
 * as a separate update. A row opens an editor, sheet, panel or picker, whose result reaches one of
 * the change methods; these describe the edit as a Change and hand it to send. That applies the
 * optimistic part, starts the request and, on the reply, applies either the after or the undo part
 * before replied updates the screen. The user record in Single is the shared state: it is replaced
 * by an edited copy, never altered in place, so the table must be reloaded after an edit.
 */
#include "accounts/PersonInfoViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/NewPersonalViewController.h"
#include "accounts/ProfileUpdate.h"
#include "accounts/RegionPickerPanel.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "accounts/TempUserViewController.h"
#include "accounts/loginViewController.h"
#include "answering/ImageBrowser.h"
#include "app/ApplicationFont.h"
#include "app/MainWindow.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/foundation/RunLoop.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

constexpr const char* kPageName = "修改个人信息页面";
constexpr const char* kNetworkFailure = "网络异常,请检查网络";

// Fetch the user again after any edit: editUserOf installs a new object, so a pointer taken
// earlier still shows the old values.
std::shared_ptr<User> currentUser() { return Single::sharedSingle().userInfo(); }

// Edits a copy of the current user when it is still the pupil `userID`, and puts the copy in its
// place (background work keeps reading the record it holds); writes the user row when asked.
void editUserOf(const std::string& userID, const std::function<void(User&)>& edit, bool saveRow) {
  auto current = currentUser();
  // An empty edit is allowed and does nothing, which lets a Change leave out before, undo or
  // after. The ID test keeps a late reply for one pupil from altering another who has signed in
  // since.
  if (!edit || !current || current->userID != userID) return;
  auto edited = std::make_shared<User>(*current);
  edit(*edited);
  Single::sharedSingle().setUserInfo(edited);
  if (saveRow) User::UpdateUserInfo(*edited);
}

// Codes other than 1, 2 and 3 give an empty text, so a stream not yet chosen, stored as 0, shows a
// blank row.
std::string streamName(const std::string& code) {
  const int value = text::intValue(code);
  return value == 1 ? "文科" : value == 2 ? "理科" : value == 3 ? "全部" : "";
}

// Both ends count: 11, 12 and 13 are senior grades, 10 and 14 are not.
bool isSeniorGrade(const std::string& gradeID) {
  const long long id = text::integerValue(gradeID);
  return id >= 11 && id <= 13;
}

}  // namespace

// "2005/3/07 00:00:00" becomes "2005-3-07". Without a space, find returns npos and substr keeps
// the whole text, so an empty birthday stays empty.
std::string PersonInfoViewController::birthdayText(const std::string& birthDay) {
  return text::replaceAll(birthDay.substr(0, birthDay.find(' ')), "/", "-");
}

void PersonInfoViewController::viewDidLoad() {
  region = std::make_shared<RegionSelection>();
  // The selection starts from the stored region, because the region row takes its text from this
  // object and the picker panel opens on it.
  if (auto u = currentUser()) region->lookUp(u->province, u->city);
  std::weak_ptr<PersonInfoViewController> weak =
      std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  View& root = *view();
  root.setBackgroundColor(Color::rgb255(241, 241, 241));
  const Rect screen = Screen::mainScreen().bounds();
  tableView =
      std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64}, TableViewStyle::Grouped);
  tableView->setIdentifier("personInfoTable");
  tableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  tableView->setTableHeaderView(std::make_shared<View>(Rect{0, 0, screen.width(), 10}));
  tableView->dataSource = std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<PersonInfoViewController>(shared_from_this()));
  root.addSubview(tableView);
  AccountFormViews::addHeader(root, "个人设置", [weak] {
    if (auto me = weak.lock()) me->backVC();
  });
}

void PersonInfoViewController::viewWillAppear(bool) {
  if (tableView) tableView->reloadData();
  auto u = currentUser();
  // The question returns on each appearance for as long as a senior pupil's stream reads as 0.
  if (u && isSeniorGrade(u->gradeID) && text::intValue(u->wenLiType) == 0) askForStream();
}

void PersonInfoViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void PersonInfoViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void PersonInfoViewController::askForStream() {
  auto ask =
      std::make_shared<AlertView>("请选择文理科", "", "", std::vector<std::string>{"全部", "文科", "理科"});
  std::weak_ptr<PersonInfoViewController> weak =
      std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  ask->onClick = [weak](AlertView&, long index) {
    // The codes follow the button order, not the numbers: button 0 "全部" sends "3", button 1 "文科"
    // sends "1" and button 2 "理科" sends "2". Changing the titles means changing this array too. An
    // index outside 0 to 2 changes nothing.
    static const char* codes[] = {"3", "1", "2"};
    if (auto me = weak.lock(); me && index >= 0 && index < 3) me->changeWenLiType(codes[index]);
  };
  ask->show();
}

std::shared_ptr<TableViewCell> PersonInfoViewController::cellForRowAtIndexPath(TableView&,
                                                                               IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "PersonInfoCell");
  cell->accessoryType = TableViewCellAccessory::DisclosureIndicator;
  auto u = currentUser();
  // A private copy, or a blank user when nobody is signed in. Edits made through editUserOf while
  // the cell is built do not reach it.
  User shown = u ? *u : User();
  auto title = std::make_shared<Label>(Rect{20, 10, 100, 30});
  title->font = applicationFont(17);
  title->textColor = Color{0.2, 0.2, 0.2, 1};
  auto value = std::make_shared<Label>(Rect{110, 10, 175, 30});
  value->font = applicationFont(15);
  value->textColor = Color{0.6, 0.6, 0.6, 1};
  value->textAlignment = TextAlignment::Right;
  static const char* titles[2][5] = {{"头像", "姓名", "邮箱", "性别", "生日"},
                                     {"地域", "年级", "学制", "文理科", "我的二维码"}};
  // The table has no bounds check, so its shape must match the two sections of five rows that the
  // data source reports.
  title->text = titles[indexPath.section][indexPath.row];
  cell->contentView()->addSubview(title);
  if (indexPath.section == 0) {
    switch (indexPath.row) {
      case 0: {
        title->setFrame({20, 20, 100, 30});
        // Each build of this row makes a new button, and the member follows the latest one so that
        // requestFinishForImage can set the picture on it.
        imageView = std::make_shared<Button>(Rect{220, 10, 50, 50});
        imageView->setIdentifier("avatar");
        imageView->layer.cornerRadius = 3;
        imageView->layer.masksToBounds = true;
        if (auto address = NewPersonalViewController::pictureAddress(shown.picture)) {
          ImageDownloadCache::shared().setImage(imageView, *address, Picture::named("user@2x.png"));
        } else {
          imageView->setImage(Picture::named("user@2x.png"));
        }
        std::weak_ptr<PersonInfoViewController> weak =
            std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
        imageView->addTarget(
            [weak](Control&) {
              if (auto me = weak.lock()) me->showAvatar();
            },
            ControlEventTouchUpInside);
        cell->contentView()->addSubview(imageView);
        // Returns early because this row has no value label.
        return cell;
      }
      case 1:
        value->text = shown.realName;
        break;
      case 2:
        // The literal text "<null>" is treated as no address. It is cleared in the record, without
        // writing the row or telling the service, and again in the local copy so that this drawing
        // is right too.
        if (shown.email == "<null>" && u) {
          editUserOf(
              u->userID, [](User& edited) { edited.email = ""; }, false);
          shown.email = "";
        }
        value->text = shown.email;
        break;
      case 3:
        value->text = shown.sex;
        break;
      default:
        value->text = birthdayText(shown.birthDay);
        break;
    }
  } else {
    switch (indexPath.row) {
      case 0: {
        // The looked-up name only decides between the region text and the prompt; the text itself
        // comes from region.
        const auto name = NewPersonalViewController::provinceNameOf(shown.province, shown.city);
        value->text = name ? region->inProgressText() : "请选择地区";
        break;
      }
      case 1: {
        // For gradeType "1" the five-four name wins, and the stored gradeName is the fallback when
        // there is none. Other types take the name from the grade ID.
        const std::string name =
            shown.gradeType == "1" && GradeViewController::fiveFourGradeName(shown.gradeID)
                ? *GradeViewController::fiveFourGradeName(shown.gradeID)
            : shown.gradeType == "1" ? shown.gradeName
                                     : Grade::getGradeName(shown.gradeID);
        // Written back only when it differs, so that a plain redraw does not replace the user
        // record. Capturing name by reference works because editUserOf runs the edit before it
        // returns.
        if (u && name != shown.gradeName)
          editUserOf(
              u->userID, [&](User& edited) { edited.gradeName = name; }, false);
        value->text = name;
        break;
      }
      case 2:
        value->text = shown.gradeType == "1" ? "5-4学制" : "6-3学制";
        break;
      case 3:
        value->text = streamName(shown.wenLiType);
        break;
      default:
        break;
    }
  }
  cell->contentView()->addSubview(value);
  return cell;
}

void PersonInfoViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto u = currentUser();
  if (!u) return;
  auto self = std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  std::weak_ptr<PersonInfoViewController> weak = self;
  auto nav = navigationController();
  if (indexPath.section == 0) {
    switch (indexPath.row) {
      case 1:
      case 2: {
        auto editor = std::make_shared<NameAndEmailViewController>();
        // The editor's type is 0 for the name and 1 for the e-mail, and must agree with the text
        // given on the next line.
        editor->type = indexPath.row == 1 ? 0 : 1;
        editor->textName = indexPath.row == 1 ? u->realName : u->email;
        editor->delegate = self;
        if (nav) nav->pushViewController(editor, true);
        break;
      }
      case 3:
        chooseBySheet({"男", "女"}, {"男", "女"}, &PersonInfoViewController::changSexInfo);
        break;
      case 4:
        openBirthdayPanel();
        break;
      default:
        pickAvatar();
        break;
    }
    return;
  }
  switch (indexPath.row) {
    case 0:
      // The panel works on the same region object that changeUserCity reads, so the confirmed
      // choice needs no argument.
      RegionPickerPanel::openOver(
          *view(), region,
          [weak] {
            if (auto me = weak.lock()) me->changeUserCity();
          },
          [] {});
      break;
    case 1: {
      auto grades = std::make_shared<GradeViewController>();
      grades->delegate = self;
      if (nav) nav->pushViewController(grades, true);
      break;
    }
    case 2:
      // Titles and values pair by position: the second entry shows "5-4学制" and sends "1".
      chooseBySheet({"6-3学制", "5-4学制"}, {"0", "1"}, &PersonInfoViewController::changeGradeType);
      break;
    case 3:
      chooseBySheet({"全部", "文科", "理科"}, {"3", "1", "2"}, &PersonInfoViewController::changeWenLiType);
      break;
    default:
      // Calling an empty std::function throws, so an unset maker has to be tested first; the row
      // then does nothing.
      if (auto screen = makeMyQRCode ? makeMyQRCode() : nullptr; screen && nav)
        nav->pushViewController(screen, true);
      break;
  }
}

void PersonInfoViewController::chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                                             void (PersonInfoViewController::*apply)(const std::string&)) {
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), "取消", "", titles);
  std::weak_ptr<PersonInfoViewController> weak =
      std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  // The values are captured by copy because the tap comes after this method has returned. Cancel
  // and out-of-range indexes are dropped before the lookup; with values {"0", "1"}, index 1 calls
  // apply with "1".
  sheet->onClick = [weak, values, apply](ActionSheet& s, long index) {
    auto me = weak.lock();
    if (!me || index == s.cancelButtonIndex || index < 0 || index >= static_cast<long>(values.size())) return;
    ((*me).*apply)(values[index]);
  };
  sheet->showInView(*view());
}

// A field shown at once: set now (row written), put back when the service does not take it.
void PersonInfoViewController::changeField(std::string User::*member, const char* key,
                                           const std::string& fresh) {
  auto u = currentUser();
  if (!u) return;
  // Copied before send, which puts the new value in the record at once. If the name goes from A to
  // B and is refused, before sets B and undo restores A. The after part is empty, since B is
  // already in place on acceptance.
  const std::string old = (*u).*member;
  send({kFieldTag,
        ordered_json{{key, fresh}},
        [member, fresh](User& e) { e.*member = fresh; },
        [member, old](User& e) { e.*member = old; },
        {},
        true});
}

void PersonInfoViewController::changeNameInfo(const std::string& name) {
  changeField(&User::realName, "RealName", name);
}

void PersonInfoViewController::changeEmailInfo(const std::string& email) {
  changeField(&User::email, "Email", email);
}

void PersonInfoViewController::changSexInfo(const std::string& sex) {
  auto u = currentUser();
  // Picking the sex already stored sends no request.
  if (!u || u->sex == sex) return;
  changeField(&User::sex, "Sex", sex);
}

void PersonInfoViewController::changeBirthDay(const std::string& birthDay) {
  changeField(&User::birthDay, "BirthDay", birthDay);
}

void PersonInfoViewController::pickAvatar() {
  // A fresh helper for each pick, held in a member so that it outlives this call while the user
  // chooses and the upload runs.
  upLoadImageUntil = std::make_shared<Util>();
  upLoadImageUntil->setDelegate(std::static_pointer_cast<PersonInfoViewController>(shared_from_this()));
  upLoadImageUntil->setCanEdit(true);
  upLoadImageUntil->AlertPickerWithUploadImageAtView(*view(), true);
}

void PersonInfoViewController::selectPicOK() { showOverlay("提交数据中..."); }

void PersonInfoViewController::requestFinishForImage(const Image& image, const std::string& url) {
  // The upload only yields an address; the profile still needs its own update to point to it. That
  // update also replaces the overlay put up by selectPicOK.
  changeField(&User::picture, "Picture", url);
  // Done after changeField, whose reload may build a new avatar button. The picked image then
  // shows without waiting for a download.
  if (imageView) imageView->setImage(Picture::fromImage(image));
}

void PersonInfoViewController::requestFailForImage() {
  finishOverlay("", 1.5);
  std::make_shared<AlertView>("提示", "更新头像失败", "确定")->show();
}

// The viewer goes into the main window only: a view has one parent.
void PersonInfoViewController::showAvatar() {
  auto window = MainWindow::window();
  if (!window) return;
  const Rect screen = Screen::mainScreen().bounds();
  // The viewer is built once and kept; only its address is set on each opening. With no user or no
  // usable picture, that address is empty.
  if (!browserView) {
    browserView = ImageBrowser::initWithFrame(Rect{0, 0, screen.width(), screen.height() + 20});
    browserView->setUp();
  }
  auto u = currentUser();
  browserView->bigImageURL = u ? NewPersonalViewController::pictureAddress(u->picture).value_or("") : "";
  browserView->loadImageURLwithPersonnal();
  window->addSubview(browserView);
  window->makeKeyAndVisible();
}

std::string PersonInfoViewController::birthdayValue(time::Date date) {
  return time::format(date, "yyyy/M/dd HH:mm:ss");
}

void PersonInfoViewController::openBirthdayPanel() {
  // The tag is the only record of an open panel, so this test stops a second tap from stacking
  // another one, and makeSuer and clearBirthDayView find the panel the same way.
  if (view()->viewWithTag(kBirthdayPanelTag)) return;
  std::weak_ptr<PersonInfoViewController> weak =
      std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  // Wraps a method as a button handler that holds the screen weakly, so the buttons inside its
  // view do not keep it alive.
  auto call = [weak](void (PersonInfoViewController::*action)()) {
    return [weak, action](Control&) {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  const Rect screen = Screen::mainScreen().bounds();
  auto panel = std::make_shared<View>(screen);
  panel->tag = kBirthdayPanelTag;
  panel->setBackgroundColor(Color::clear());
  auto backdrop = std::make_shared<View>(screen);
  backdrop->setBackgroundColor(Color{0, 0, 0, 0.4});
  panel->addSubview(backdrop);
  const double pickerHeight = 216;
  // The bar sits directly on the picker, which ends at the bottom edge. On a screen 568 high the
  // bar starts at 568 - 216 - 30 = 322 and the picker at 352.
  const double barY = screen.height() - pickerHeight - 30;
  auto bar = std::make_shared<ImageView>(Rect{0, barY, screen.width(), 30});
  bar->setImage(Picture::named("birthdayBack.png"));
  bar->setUserInteractionEnabled(true);
  auto cancel = std::make_shared<Button>(Rect{10, 0, 30, 30});
  cancel->setImage(Picture::named("errorBirthday.png"));
  cancel->addTarget(call(&PersonInfoViewController::clearBirthDayView), ControlEventTouchUpInside);
  auto confirm = std::make_shared<Button>(Rect{280, 0, 30, 30});
  confirm->setImage(Picture::named("rightBirthday.png"));
  confirm->addTarget(call(&PersonInfoViewController::makeSuer), ControlEventTouchUpInside);
  bar->addSubview(cancel);
  bar->addSubview(confirm);
  panel->addSubview(bar);
  auto picker = std::make_shared<DatePicker>(Rect{0, barY + 30, screen.width(), pickerHeight});
  picker->tag = kBirthdayPickerTag;
  picker->setIdentifier("birthdayPicker");
  picker->setBackgroundColor(Color::white());
  picker->datePickerMode = DatePicker::Mode::Date;
  picker->minimumDate = time::fromSecondsSince1970(1000);
  picker->maximumDate = time::now() + durationFromSeconds(1000);
  if (auto u = currentUser(); u && !u->birthDay.empty()) {
    // A stored date that does not read leaves the picker at its own start.
    if (auto stored = time::parse(birthdayText(u->birthDay), "yyyy-MM-dd")) picker->setDate(*stored);
  }
  panel->addSubview(picker);
  view()->addSubview(panel);
}

void PersonInfoViewController::makeSuer() {
  auto panel = view()->viewWithTag(kBirthdayPanelTag);
  if (!panel) return;
  // Looked up while the panel is still at hand; the shared pointer keeps the picker alive after
  // the panel is removed, so its date can still be read below.
  auto picker = std::dynamic_pointer_cast<DatePicker>(panel->viewWithTag(kBirthdayPickerTag));
  panel->removeFromSuperview();
  if (!picker) return;
  birthDay = birthdayValue(picker->date());
  changeBirthDay(birthDay);
}

void PersonInfoViewController::clearBirthDayView() {
  if (auto panel = view()->viewWithTag(kBirthdayPanelTag)) panel->removeFromSuperview();
}

void PersonInfoViewController::changeUserCity() {
  auto u = currentUser();
  auto ids = region->confirmedIds();
  if (!u || !ids) return;
  // Both old values are kept because province and city travel in one update and must be restored
  // together; undoing one alone would leave a pair that does not match.
  const std::string oldProvince = u->province, oldCity = u->city;
  send({kFieldTag,
        ordered_json{{"Province", ids->first}, {"City", ids->second}},
        [ids](User& e) {
          e.province = ids->first;
          e.city = ids->second;
        },
        [oldProvince, oldCity](User& e) {
          e.province = oldProvince;
          e.city = oldCity;
        },
        {},
        true});
}

void PersonInfoViewController::changeGrade(const Grade& chosen) {
  // A grade without an ID is ignored before anything is stored or sent.
  if (chosen.gradeID.empty()) return;
  grade = chosen;
  // With before and undo empty, a refusal leaves the record as it was. The ID goes out as a
  // number, unlike the string values of the other fields.
  send({kGradeTag,
        ordered_json{{"GradeID", text::integerValue(chosen.gradeID)}},
        {},
        {},
        [chosen](User& e) {
          e.gradeID = chosen.gradeID;
          e.gradeName = chosen.gradeName;
        },
        false});
}

void PersonInfoViewController::changeGradeType(const std::string& code) {
  xuezhiselected = code;
  send({kGradeTypeTag,
        ordered_json{{"GradeType", code}},
        {},
        {},
        [code](User& e) {
          e.gradeType = code;
          // The grade's name depends on the school system, so it is worked out again together with
          // the type; otherwise the record would keep a name from the other system.
          e.gradeName = TempUserViewController::gradeNameFor(e.gradeID, code);
        },
        false});
}

void PersonInfoViewController::changeWenLiType(const std::string& code) {
  auto u = currentUser();
  if (!u) return;
  wenliselected = code;
  const std::string old = u->wenLiType;
  // The code is set at once and set again on acceptance, so the accepted value holds even if the
  // record was replaced while the request ran.
  send({kStreamTag, ordered_json{{"WenLiType", code}}, [code](User& e) { e.wenLiType = code; },
        [old](User& e) { e.wenLiType = old; }, [code](User& e) { e.wenLiType = code; }, false});
}

void PersonInfoViewController::showOverlay(const std::string& text) {
  // The previous overlay is removed first, so that hud refers to the one on screen and
  // finishOverlay can hide it.
  if (hud) hud->removeFromSuperview();
  hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setLabelText(text);
}

void PersonInfoViewController::finishOverlay(const std::string& text, double seconds) {
  if (!hud) return;
  // An empty text keeps the current label and mode, and the overlay just fades after the delay.
  if (!text.empty()) {
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText(text);
  }
  hud->hide(true, seconds);
}

void PersonInfoViewController::send(Change change) {
  auto u = currentUser();
  if (!u) return;
  // Fixed at sending time: the request and the later edit both belong to this pupil, whoever is
  // signed in when the reply comes.
  const std::string userID = u->userID;
  // Must precede the reload, so that the table draws the new value while the request is still
  // running.
  editUserOf(userID, change.before, change.savesRow);
  if (tableView) tableView->reloadData();
  showOverlay("提交数据中...");
  // Balanced by the decrement in replied, which runs for success, refusal and transport failure
  // alike while the screen exists.
  ++underWay_;
  std::weak_ptr<PersonInfoViewController> weak =
      std::static_pointer_cast<PersonInfoViewController>(shared_from_this());
  // Copied out because the next call both reads the group and moves change into the handler, and
  // C++ does not fix the order in which arguments are evaluated. The tag can be read there
  // directly, as moving an int leaves its value.
  const ordered_json group = change.group;
  RequestCompletion::start(ProfileUpdate::request(userID, group), change.tag,
                           [weak, change = std::move(change), userID](const ServiceOutcome& outcome) {
                             // One verdict picks the edit: after on acceptance, undo on refusal or
                             // failure. The row is written here only for an undo, since before has
                             // already written it for a change with savesRow.
                             const bool accepted = ProfileUpdate::isAccepted(outcome);
                             // The record follows the reply also when the screen has gone.
                             editUserOf(userID, accepted ? change.after : change.undo,
                                        !accepted && change.savesRow);
                             if (accepted && change.tag == kGradeTag) {
                               // Captures nothing from the screen and looks up the login
                               // controller when the delay ends, so the re-login also happens if
                               // the screen has closed by then.
                               RunLoop::main().postDelayed(durationFromSeconds(kReloginDelay), [] {
                                 if (auto login = loginViewController::shared())
                                   login->fiveMinutesbackgroundLogin();
                               });
                             }
                             if (auto me = weak.lock()) me->replied(change, outcome);
                           });
}

void PersonInfoViewController::replied(const Change& change, const ServiceOutcome& outcome) {
  --underWay_;
  if (tableView) tableView->reloadData();
  // Tested before acceptance, because a request that failed on the way would otherwise be reported
  // as a refusal by the service.
  if (outcome.isTransportFailure()) {
    finishOverlay(kNetworkFailure, 1);
    return;
  }
  if (!ProfileUpdate::isAccepted(outcome)) {
    // The overlay goes at once so that it does not cover the screen together with the alert.
    finishOverlay("", 0);
    ReplyText::alert("提示信息", ReplyText::refusal(outcome.json));
    return;
  }
  // School system and stream changes are confirmed in words for a second; the other accepted
  // changes only let the overlay fade after half a second.
  if (change.tag == kGradeTypeTag || change.tag == kStreamTag) {
    finishOverlay("修改成功", 1);
  } else {
    finishOverlay("", 0.5);
  }
}

void PersonInfoViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
