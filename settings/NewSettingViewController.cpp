/*
 * Shows the settings as a table of three sections and writes each change to the shared
 * SystemConfig at once, with no separate save step. Rows are rebuilt from the stored values,
 * except for sound and vibration, which the fields voice and shake hold between the constructor
 * and each store. A tap on a row and a flip of its switch end in the same store methods. showVoice
 * has to be set before the view loads, because viewDidLoad decides then whether the logout button
 * exists. outLine ends the session, and the order of its steps matters.
 */
#include "settings/NewSettingViewController.h"

#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/PushChannel.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/AnswerUploadBackoff.h"
#include "content/Subject.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"
#include "sync/DownLoadAndUpdateService.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

// The two arrays go together by row index: row 1 of the section shows "近1个月" and stores 30. A new
// range also needs the row count, the check of stored values and the list of reloaded rows
// changed.
constexpr long kDays[] = {7, 30, 90};
constexpr const char* kDayTitles[] = {"近1周", "近1个月", "近3个月"};

// Callers test the result for null and then fall back to a default or skip the store.
std::shared_ptr<SystemConfig> config() { return Single::sharedSingle().systemConfig(); }

// The switch that sent an action, as the screen's own.
template <typename Screen>
Control::Action weakAction(const std::shared_ptr<Screen>& screen, void (Screen::*method)(Switch&)) {
  // The screen owns the table and so the switches, and a switch owns its action; a strong pointer
  // here would close that cycle. The cast is unchecked, so the action may be added to a Switch
  // only.
  std::weak_ptr<Screen> weak = screen;
  return [weak, method](Control& sender) {
    if (auto me = weak.lock()) ((*me).*method)(static_cast<Switch&>(sender));
  };
}

}  // namespace

std::string NewSettingViewController::voiceOrShakeCode(bool voice, bool shake) {
  // Sound alone gives "1", vibration alone "2", both "3" and neither "4". voiceAndShakeOf reverses
  // this, so the two have to change together.
  if (voice) return shake ? "3" : "1";
  return shake ? "2" : "4";
}

std::pair<bool, bool> NewSettingViewController::voiceAndShakeOf(const std::string& code) {
  switch (text::intValue(code)) {
    case 1:
      return {true, false};
    case 2:
      return {false, true};
    case 3:
      return {true, true};
    default:
      return {false, false};
  }
}

std::string NewSettingViewController::fontName(const std::string& fontChoose) {
  switch (text::intValue(fontChoose)) {
    case 0:
      return "手绘字体";
    case 1:
      return "系统字体";
    default:
      return "其他字体";
  }
}

ordered_json NewSettingViewController::chosenSubjectsOf(const std::string& text) {
  // The false argument turns exceptions off: a malformed text gives a discarded value, which is no
  // object, and so ends as {}.
  auto parsed = ordered_json::parse(text, nullptr, false);
  return parsed.is_object() ? parsed : ordered_json::object();
}

std::optional<std::string> NewSettingViewController::matchingKey(const ordered_json& chosen,
                                                                 const std::string& subject) {
  if (!chosen.is_object()) return std::nullopt;
  for (const auto& [key, value] : chosen.items()) {
    // The key has to be a part of the subject's name, not the other way round: key "数学" matches
    // subject "高中数学", while key "高中数学" does not match "数学". When several keys fit, the first in
    // stored order wins.
    if (subject.find(key) != std::string::npos) return key;
  }
  return std::nullopt;
}

NewSettingViewController::NewSettingViewController() {
  auto user = Single::sharedSingle().userInfo();
  const auto names = Subject::GetAllSubjectNames();
  // Without a signed-in user the lookup runs with an empty grade ID.
  for (const auto& subject : Subject::GetExamSubjectArrayByGradeID(user ? user->gradeID : std::string())) {
    for (const auto& name : names) {
      // The list holds the short known name, not the full SubjectName. An empty name would be
      // found in every subject, so it is skipped. A subject that contains two known names adds two
      // entries.
      if (!name.empty() && subject->SubjectName.find(name) != std::string::npos) subjects.push_back(name);
    }
  }
  if (auto c = config()) {
    c->getVoiceOrShake();
    // With nothing stored yet, both are off, and that default "4" is saved at once so that later
    // reads find a code. voiceAndShakeOf then turns "4" into {false, false}.
    if (c->voiceOrShake().empty()) {
      c->setVoiceOrShake("4");
      c->saveVoiceOrShake();
    }
    std::tie(voice, shake) = voiceAndShakeOf(c->voiceOrShake());
  }
}

void NewSettingViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  auto self = std::static_pointer_cast<NewSettingViewController>(shared_from_this());
  std::weak_ptr<NewSettingViewController> weak = self;
  view()->setBackgroundColor(Color::rgb255(247, 247, 247));

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "设置";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->back();
      },
      ControlEventTouchUpInside);
  header->rightButon->setHidden(true);
  view()->addSubview(header);

  tableView =
      std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64}, TableViewStyle::Grouped);
  tableView->setBackgroundColor(Color::rgb255(247, 247, 247));
  tableView->setTableHeaderView(std::make_shared<View>(Rect{0, 0, 0.5, 0.5}));
  tableView->dataSource = self;
  tableView->setDelegate(self);
  // The logout button belongs to the table's footer and scrolls with the rows.
  if (showVoice) {
    auto footer = std::make_shared<View>(Rect{0, 0, screen.width(), 60});
    auto logout = std::make_shared<Button>(Rect{10, 10, 300, 40});
    logout->setBackgroundImage(Picture::named("btn_logout_n"));
    logout->setBackgroundImage(Picture::named("btn_logout_s"), ControlStateHighlighted);
    logout->setTitle("退出登录");
    logout->titleLabel()->font = applicationFont(20);
    logout->setTitleColor(Color::rgb255(255, 0, 0));
    logout->setTitleColor(Color::white(), ControlStateHighlighted);
    // The locked pointer keeps this screen alive for the whole of outLine, which pops the stacks
    // and replaces the root controller and after that still reads the member abandonSignIn.
    logout->addTarget(
        [weak](Control&) {
          if (auto me = weak.lock()) me->outLine();
        },
        ControlEventTouchUpInside);
    footer->addSubview(logout);
    tableView->setTableFooterView(footer);
  }
  view()->addSubview(tableView);
  tableView->reloadData();
}

void NewSettingViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void NewSettingViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

long NewSettingViewController::numberOfRowsInSection(TableView&, long section) {
  switch (section) {
    case 0:
      // Without showVoice the section stays but has no rows, so sections 1 and 2 keep their
      // numbers in all the methods that switch on the section.
      return showVoice ? 3 : 0;
    case 1:
      return 3;
    default:
      return static_cast<long>(subjects.size());
  }
}

std::optional<double> NewSettingViewController::heightForHeaderInSection(TableView&, long section) {
  // Must agree with viewForHeaderInSection, which returns no view for section 0 and one 40 high
  // for the others.
  return section == 0 ? 0.0 : 40.0;
}

std::shared_ptr<View> NewSettingViewController::viewForHeaderInSection(TableView&, long section) {
  if (section == 0) return nullptr;
  auto header = std::make_shared<View>(Rect{0, 0, Screen::mainScreen().bounds().width(), 40});
  auto label = std::make_shared<Label>(Rect{15, 15, 400, 20});
  label->font = applicationFont(13);
  label->textColor = Color::rgb255(128, 128, 128);
  label->text = section == 1 ? "数据加载范围" : "每周高频错题接收设置 (每周五15:00推送)";
  header->addSubview(label);
  return header;
}

std::shared_ptr<View> NewSettingViewController::rowView(const std::string& title) const {
  auto row = std::make_shared<View>(Rect{0, 0, Screen::mainScreen().bounds().width() - 40, 44});
  auto label = std::make_shared<Label>(Rect{20, 0, 220, 44});
  label->font = applicationFont(17);
  label->textColor = Color::rgb255(51, 51, 51);
  label->text = title;
  row->addSubview(label);
  return row;
}

std::shared_ptr<TableViewCell> NewSettingViewController::cellForRowAtIndexPath(TableView& table,
                                                                               IndexPath indexPath) {
  static const std::string kIdentifier = "SettingCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kIdentifier);
  auto selected = std::make_shared<View>();
  selected->setBackgroundColor(Color::rgb255(255, 251, 234));
  cell->setSelectedBackgroundView(selected);
  // A reused cell still holds the subviews of the row it showed before. Without emptying it,
  // labels and switches would pile up, and a lookup by tag could find the old switch.
  auto content = cell->contentView();
  while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();

  auto self = std::static_pointer_cast<NewSettingViewController>(shared_from_this());
  auto c = config();
  std::shared_ptr<View> row;
  if (indexPath.section == 0) {
    static const char* kTitles[] = {"声音", "震动", "字体切换"};
    row = rowView(kTitles[indexPath.row]);
    if (indexPath.row < 2) {
      auto control = std::make_shared<Switch>(Rect{250, 7, 51, 31});
      // Row 0 gets tag 1 and row 1 gets tag 2, the values of kVoiceTag and kShakeTag.
      // changeVoiceOrShake tells the switches apart by them, and didSelectRowAtIndexPath finds the
      // switch with the same row + 1.
      control->tag = indexPath.row + 1;
      control->setOn(indexPath.row == 0 ? voice : shake);
      control->addTarget(weakAction(self, &NewSettingViewController::changeVoiceOrShake),
                         ControlEventValueChanged);
      row->addSubview(control);
    } else {
      auto font = std::make_shared<Label>(Rect{250, 0, 80, 44});
      font->font = applicationFont(15);
      font->textColor = Color::rgb255(153, 153, 153);
      font->text = fontName(c ? c->fontChoose() : std::string());
      row->addSubview(font);
    }
  } else if (indexPath.section == 1) {
    row = rowView(kDayTitles[indexPath.row]);
    long long stored = c ? c->getLoadDateTime() : 30;
    // A value other than the three offered would leave no row marked, so it is replaced by 30 and
    // saved while the row is drawn. A stored 14 becomes 30, and the mark lands on row 1.
    if (stored != 7 && stored != 30 && stored != 90) {
      stored = 30;
      if (c) {
        c->setLoadDateTime(30);
        c->saveLoadDateTime(30);
      }
    }
    if (stored == kDays[indexPath.row]) {
      auto mark = std::make_shared<ImageView>(Picture::named("checkmark"));
      // Placed from the right edge of the row, which is 40 narrower than the screen: on a screen
      // 320 wide the row is 280 and the mark starts at 235.
      mark->setFrame(Rect{row->frame().width() - 45, 14, 16, 16});
      row->addSubview(mark);
    }
  } else {
    const std::string& subject = subjects.at(static_cast<std::size_t>(indexPath.row));
    row = rowView(subject);
    const auto chosen = chosenSubjectsOf(c ? c->chosenSubjects() : std::string());
    const auto key = matchingKey(chosen, subject);
    auto control = std::make_shared<Switch>(Rect{250, 7, 51, 31});
    // The tag carries the index into subjects: row 2 gets 102, and changeSubject takes 100 off
    // again. Starting at 100 keeps these tags apart from the sound and vibration tags.
    control->tag = kFirstSubjectTag + indexPath.row;
    // Off when no stored key matches the subject, or when the value of the key reads as 0.
    control->setOn(key && text::intValue(text::valueText(chosen[*key])) != 0);
    control->addTarget(weakAction(self, &NewSettingViewController::changeSubject), ControlEventValueChanged);
    row->addSubview(control);
  }
  content->addSubview(row);
  return cell;
}

void NewSettingViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto c = config();
  if (indexPath.section == 0) {
    if (indexPath.row < 2) {
      auto cell = table.cellForRowAtIndexPath(indexPath);
      auto control = cell ? std::dynamic_pointer_cast<Switch>(cell->viewWithTag(indexPath.row + 1)) : nullptr;
      if (!control) return;
      // The switch has to flip first, because changeVoiceOrShake reads the new state from the
      // control.
      control->setOn(!control->isOn(), true);
      changeVoiceOrShake(*control);
      return;
    }
    auto self = std::static_pointer_cast<NewSettingViewController>(shared_from_this());
    // The order of the two titles fixes the button indexes: 0 is stored as "0" and 1 as "1", the
    // same codes that fontName turns back into names.
    auto sheet =
        std::make_shared<ActionSheet>("", self, "取消", "", std::vector<std::string>{"手绘字体", "系统字体"});
    sheet->showInView(*view());
    return;
  }
  if (indexPath.section == 1) {
    const long days = kDays[indexPath.row];
    if (c) {
      c->setLoadDateTime(days);
      c->saveLoadDateTime(days);
    }
    // All three rows are redrawn, since the mark has to leave one row and appear in another.
    table.reloadRowsAtIndexPaths({{1, 0}, {1, 1}, {1, 2}}, false);
    return;
  }
  // A tap reverses the stored value, while changeSubject stores the state of the switch. The
  // reload then draws the switch from what is stored.
  storeSubject(subjects.at(static_cast<std::size_t>(indexPath.row)),
               [](const std::string& value) { return text::intValue(value) != 0 ? "0" : "1"; });
  table.reloadRowsAtIndexPaths({indexPath}, false);
}

void NewSettingViewController::storeSubject(const std::string& subject,
                                            const std::function<std::string(const std::string&)>& change) {
  auto c = config();
  if (!c) return;
  auto chosen = chosenSubjectsOf(c->chosenSubjects());
  const auto key = matchingKey(chosen, subject);
  if (!key) return;
  // The new value is stored as a string, and the other keys keep their values and order. A tap on
  // "数学" turns {"数学":"1","英语":"1"} into {"数学":"0","英语":"1"}.
  chosen[*key] = change(text::valueText(chosen[*key]));
  c->setChosenSubjects(chosen.dump());
  c->saveChosenSubjects();
  log::info("{}", c->chosenSubjects());
}

void NewSettingViewController::changeVoiceOrShake(Switch& control) {
  // Only the field of the switch that was changed is updated, but the stored code covers the pair:
  // with voice on, switching shake on turns "1" into "3".
  if (control.tag == kVoiceTag) voice = control.isOn();
  if (control.tag == kShakeTag) shake = control.isOn();
  storeVoiceOrShake();
}

void NewSettingViewController::storeVoiceOrShake() {
  auto c = config();
  if (!c) return;
  c->setVoiceOrShake(voiceOrShakeCode(voice, shake));
  c->saveVoiceOrShake();
  log::info("voiceOrShake = {}", c->voiceOrShake());
}

void NewSettingViewController::changeSubject(Switch& control) {
  const long index = control.tag - kFirstSubjectTag;
  // Rejects a tag that has no entry: with 5 subjects, only 100 to 104 pass.
  if (index < 0 || index >= static_cast<long>(subjects.size())) return;
  const bool on = control.isOn();
  storeSubject(subjects[static_cast<std::size_t>(index)],
               [on](const std::string&) { return on ? "1" : "0"; });
}

void NewSettingViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) {
  auto c = config();
  // The font choice is stored on the click; the message and the redraw wait for the sheet's
  // dismissal below.
  if (index != sheet.cancelButtonIndex && c && (index == 0 || index == 1)) {
    c->setFontChoose(index == 0 ? "0" : "1");
    c->saveFontChoose();
  }
}

void NewSettingViewController::actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, long index) {
  // The overlay goes on the screen's window once the sheet's own has gone.
  if (index != sheet.cancelButtonIndex && (index == 0 || index == 1))
    ProgressHUD::showSuccess("字体切换成功,请重新打开应用", 1.5);
  // Runs after a cancel too. The font row is rebuilt and shows the name of the stored choice.
  if (tableView) tableView->reloadData();
}

void NewSettingViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void NewSettingViewController::popViewToHomeController() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void NewSettingViewController::outLine() {
  auto& single = Single::sharedSingle();
  auto c = config();
  // 1. The pupil who signs out, for the removal request.
  auto user = single.userInfo();
  // These copies have to be taken first: further down the token is set to empty and the user to
  // null, while the removal of the push binding at the end still needs both.
  const std::string userID = user ? user->userID : std::string();
  const std::string accessToken = c ? c->accessToken() : std::string();
  // 2, 3.
  if (c) c->saveLaunchAppCount();
  log::info("退出登录");
  // 4, 5. Every stack back to its root.
  if (single.loginNav) single.loginNav->popToRootViewControllerAnimated(true);
  for (const auto& root : {single.missionCenterVC, single.reportVC, single.personalVC, single.shakeVC}) {
    if (!root) continue;
    if (auto nav = root->navigationController()) nav->popToRootViewControllerAnimated(true);
  }
  // 6, 7. The login screen shows.
  if (c) c->removeFristLogin();
  MainWindow::setRootViewController(single.loginNav);
  // 8 - 10. Nobody is signed in; the stored credentials stay.
  if (c) {
    c->setAccessToken("");
    c->setFristLogin("YES");
  }
  single.setUserInfo(nullptr);
  single.setIsDoQuestionRank(false);
  // The rank cache is the pupil's: the next pupil loads their own (the file stays).
  single.setMyRankDic(nullptr);
  // A sign-in under way (the silent re-login) signs nobody back in.
  if (abandonSignIn) abandonSignIn();
  // 11. The queued work of the pupil; the note uploads go on, each only while its pupil is signed in.
  for (const auto& queue :
       {single.getPictureQueue(), single.downLoadPaperQueue(), single.uploadQuestionUserAttributesQueue()}) {
    // Cancels the queued operations of these three queues only. A queue that was never created is
    // null and is skipped.
    if (queue) queue->cancelAllOperations();
  }
  AnswerUploadBackoff::shared().cancelAll();
  // 12. The run ends: its paper-list request, its downloads and the busy flag.
  DownLoadAndUpdateService::cancelRun();
  single.setIsOnLine(false);
  // 13. The removal of the push binding, with the ids read now.
  auto binding = PushChannel::shared().baiduPushDic();
  // The block owns copies of its values and does not capture this screen, so it can run after the
  // screen has gone and after another user has signed in.
  dispatchGlobal(QueuePriority::High, [userID, accessToken, binding = std::move(binding)] {
    PushChannel::shared().removeBinding(userID, accessToken, binding);
  });
}

}  // namespace zorbe
