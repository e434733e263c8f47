/*
 * Shows the signed-in user and a four-section menu, and opens the screen behind each row.
 * viewWillAppear takes fresh state (signedStudent, unReadCount, the footer) and then reloads the
 * table, whose cells are built from that state and from the current user. Taps go through push,
 * which hides the tab bar for most screens, and viewWillAppear shows it again on return. The share
 * sheet pushes no screen, so its delegate methods bring the bar back themselves. The row order is
 * written out separately in numberOfRowsInSection, customCell and didSelectRowAtIndexPath, and the
 * three must be changed together.
 */
#include "accounts/NewPersonalViewController.h"

#include "accounts/ChangePasswordViewController.h"
#include "accounts/PersonInfoViewController.h"
#include "accounts/ProvinceCityList.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "accounts/loginViewController.h"
#include "app/AppSettings.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "social/myErWeiMaViewController.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kPlaceholder = "user@2x.png";

// Can be null when nobody is signed in, so callers test it before reading a field.
std::shared_ptr<User> currentUser() { return Single::sharedSingle().userInfo(); }

void hideBar() {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
}

void showBar() {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->showBar();
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A user value that says nothing: empty, "(null)" or "<null>".
bool isMissing(const std::string& value) { return value.empty() || value == "(null)" || value == "<null>"; }

std::shared_ptr<Label> label(Rect frame, const std::string& text, Font font, Color color) {
  auto l = std::make_shared<Label>(frame);
  l->text = text;
  l->font = font;
  l->textColor = color;
  return l;
}

}  // namespace

NewPersonalViewController::NewPersonalViewController() = default;

// The observer was registered under this address, so it is removed under the same one before the
// object goes away.
NewPersonalViewController::~NewPersonalViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
}

// The "http" prefix also covers "https". A stored "/upload/a.png" is joined to the host without
// adding a slash, because the path brings its own. The empty result makes the caller fall back to
// the placeholder picture.
std::optional<std::string> NewPersonalViewController::pictureAddress(const std::string& picture) {
  if (startsWith(picture, "http")) return picture;
  if (startsWith(picture, "/upload")) return AppSettings::shared().pictureHost() + picture;
  return std::nullopt;
}

// Looks for an entry with the province id and then for the city inside it; a known province with a
// city it does not contain gives nullopt. The ids are compared as integers, so differences in how
// the number is written do not matter.
std::optional<std::string> NewPersonalViewController::provinceNameOf(const std::string& province,
                                                                     const std::string& city) {
  if (isMissing(province) || isMissing(city)) return std::nullopt;
  // Loaded on the first call that has both values and then kept for the life of the process, since
  // this runs each time the profile cell is built.
  static const std::vector<Province> list = ProvinceCityList::load();
  const long long provinceID = text::integerValue(province);
  const long long cityID = text::integerValue(city);
  for (const auto& p : list) {
    if (text::integerValue(p.ID) != provinceID) continue;
    for (const auto& c : p.city) {
      if (text::integerValue(c.ID) == cityID) return p.ProvinceName;
    }
  }
  return std::nullopt;
}

// The id goes into the link unchanged, so an empty id gives "userid=&t=1". The "&" after it
// matters, because it is where InviteScan ends the inviter's id.
std::string NewPersonalViewController::invitationLink(const std::string& userID) {
  return AppSettings::shared().downloadHost() + "/app/evembo.html?userid=" + userID + "&t=1";
}

void NewPersonalViewController::viewDidLoad() {
  View& root = *view();
  root.setBackgroundColor(Color::white());
  // Shared by the observer and the button callbacks. None of them keeps the tab alive, so the
  // destructor can run and remove the observer.
  std::weak_ptr<NewPersonalViewController> weak =
      std::static_pointer_cast<NewPersonalViewController>(shared_from_this());
  // Every successful login shows the new user's header and rows (the observer lives as long as the
  // tab).
  NotificationCenter::defaultCenter().addObserver(this, "LoginReload", nullptr, [weak](const Notification&) {
    if (auto me = weak.lock()) me->reloadTableView();
  });
  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "我的";
  navHeaderView->leftButton->setHidden(true);
  navHeaderView->rightButon->setTitle("设置 ");
  navHeaderView->rightButon->setTitleColor(Color::white());
  navHeaderView->rightButon->titleLabel()->font = applicationFont(16);
  navHeaderView->rightButon->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->setting();
      },
      ControlEventTouchUpInside);
  const Rect screen = Screen::mainScreen().bounds();
  // The table starts at 64 and leaves 49 free at the bottom: on a screen 568 high it is 455 high.
  tableView = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64 - 49},
                                          TableViewStyle::Grouped);
  tableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  tableView->setIdentifier("personalTable");
  tableView->setTableHeaderView(std::make_shared<View>(Rect{0, 0, screen.width(), 0.5}));
  tableView->dataSource = std::static_pointer_cast<NewPersonalViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<NewPersonalViewController>(shared_from_this()));
  root.addSubview(tableView);
  root.addSubview(navHeaderView);

  // Built once and kept in a member, not attached here; viewWillAppear decides on each appearance
  // whether the table gets it as its footer.
  footView = std::make_shared<View>(Rect{0, 0, screen.width(), 70});
  footView->setBackgroundColor(Color::clear());
  auto convert = std::make_shared<Button>(Rect{20, 13, 280, 44});
  convert->setIdentifier("zhuanzheng");
  convert->setBackgroundImage(Picture::named("newzz_btn.png"));
  convert->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->zhuanzheng();
      },
      ControlEventTouchUpInside);
  footView->addSubview(convert);

  // shareView_ owns the sheet, while vbShareView is a weak handle that the sharing methods lock
  // before use. The sheet is put into the view and dismissed straight away, so the tab does not
  // start with it open.
  shareView_ = std::make_shared<VBShareView>(std::vector<std::string>{}, view());
  shareView_->delegate = std::static_pointer_cast<NewPersonalViewController>(shared_from_this());
  root.addSubview(shareView_);
  shareView_->dissmissShareView();
  vbShareView = shareView_;
}

// The state is refreshed before reloadData, because the row count, the titles and the badge are
// all read from it during the reload.
void NewPersonalViewController::viewWillAppear(bool) {
  auto user = currentUser();
  // A tempid whose integer value is not 0 marks a signed student; without a user the flag is
  // false.
  signedStudent = user && text::integerValue(user->tempid) != 0;
  auto bar = Single::sharedSingle().mainTabBar;
  // Without a tab bar or a count source the text becomes "0", which keeps the badge hidden.
  unReadCount = bar && bar->unreadCountSource ? bar->unreadCountSource() : std::string("0");
  showBar();
  if (loginViewController::isTemporaryUser(user)) {
    tableView->setTableFooterView(footView);
  } else {
    // Replaces the conversion footer with a thin empty view, so a footer set for a temporary user
    // does not remain after another user signs in.
    tableView->setTableFooterView(std::make_shared<View>(Rect{0, 0, view()->bounds().width(), 0.5}));
  }
  tableView->reloadData();
}

// Can be called before the view has loaded, when there is no table yet. It redraws from the
// current user, while signedStudent and unReadCount keep the values of the last viewWillAppear.
void NewPersonalViewController::reloadTableView() {
  if (tableView) tableView->reloadData();
}

long NewPersonalViewController::numberOfRowsInSection(TableView&, long section) {
  switch (section) {
    case 0:
      return 1;
    case 1:
      // A signed student has the timetable row in front of the wrong-question row, so the latter
      // moves from row 0 to row 1.
      return signedStudent ? 2 : 1;
    case 2:
      return 2;
    default:
      return 4;
  }
}

// Makes a new cell for each request instead of reusing one, which lets customCell add its subviews
// without removing old ones.
std::shared_ptr<TableViewCell> NewPersonalViewController::cellForRowAtIndexPath(TableView&,
                                                                                IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "PersonalCell");
  customCell(*cell, indexPath);
  return cell;
}

void NewPersonalViewController::customCell(TableViewCell& cell, IndexPath indexPath) {
  cell.accessoryType = TableViewCellAccessory::DisclosureIndicator;
  auto content = cell.contentView();
  const double width = view()->bounds().width();
  const Color dark{0.2, 0.2, 0.2, 1};
  if (indexPath.section == 0) {
    auto user = currentUser();
    auto avatar = std::make_shared<ImageView>(Rect{15, 10, 60, 60});
    avatar->setIdentifier("avatar");
    avatar->layer.cornerRadius = 3;
    avatar->layer.masksToBounds = true;
    const auto address = user ? pictureAddress(user->picture) : std::nullopt;
    if (address) {
      ImageDownloadCache::shared().setImage(avatar, *address, Picture::named(kPlaceholder));
    } else {
      avatar->setImage(Picture::named(kPlaceholder));
    }
    content->addSubview(avatar);
    content->addSubview(label({100, 10, 160, 30}, user ? user->realName : "", applicationFont(25), dark));
    // Stays empty unless the province is found, so the grade is not shown alone either; otherwise
    // it reads as the province name, " - " and the grade name.
    std::string second;
    if (user) {
      if (auto province = provinceNameOf(user->province, user->city))
        second = *province + " - " + user->gradeName;
    }
    content->addSubview(label({100, 45, 160, 20}, second, applicationFont(13), Color{0.6, 0.6, 0.6, 1}));
    auto code = std::make_shared<ImageView>(Rect{width - 66, 23, 34, 34});
    code->setImage(Picture::named("me_erweima"));
    content->addSubview(code);
    return;
  }
  struct Entry {
    const char* icon;
    const char* title;
  };
  Entry entry{"", ""};
  if (indexPath.section == 1) {
    // Row 0 is the timetable only for a signed student. The tap handler uses the same condition,
    // so title and screen agree.
    entry =
        signedStudent && indexPath.row == 0 ? Entry{"me_money", "我的课表"} : Entry{"me_wrong", "我的错题本"};
  } else if (indexPath.section == 2) {
    entry = indexPath.row == 0 ? Entry{"me_friend", "我的好友"} : Entry{"me_message", "消息"};
  } else {
    static const Entry entries[] = {{"me_invite", "推荐给好友"},
                                    {"me_password", "修改密码"},
                                    {"me_feedback", "意见反馈"},
                                    {"me_about", "关于"}};
    // Indexed without a check, so the table must have at least as many entries as
    // numberOfRowsInSection reports for the last section, which is 4.
    entry = entries[indexPath.row];
  }
  auto icon = std::make_shared<ImageView>(Rect{20, 14.5, 16, 16});
  icon->setImage(Picture::named(entry.icon));
  content->addSubview(icon);
  content->addSubview(label({55, 7, 200, 30}, entry.title, applicationFont(17), dark));
  if (indexPath.section == 2 && indexPath.row == 1) {
    auto badge = label({width - 50, 13, 20, 20}, unReadCount, Font::system(11), Color::white());
    badge->setIdentifier("unreadBadge");
    badge->textAlignment = TextAlignment::Center;
    badge->setBackgroundColor(Color{1, 0, 0, 1});
    badge->layer.cornerRadius = 10;
    badge->layer.masksToBounds = true;
    // Hidden by numeric value and not by text, so the count "0" shows no badge.
    badge->setHidden(text::integerValue(unReadCount) == 0);
    content->addSubview(badge);
  }
}

// Does nothing if the maker is unset, the maker returns null or there is no navigation controller.
// The bar is hidden only after these checks; hiding it earlier would leave the tab without its bar
// when no screen opens.
void NewPersonalViewController::push(const ScreenMaker& maker, bool hidesTabBar) {
  auto nav = navigationController();
  auto screen = maker ? maker() : nullptr;
  if (!nav || !screen) return;
  if (hidesTabBar) hideBar();
  nav->pushViewController(screen, true);
}

void NewPersonalViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  switch (indexPath.section) {
    case 0:
      push([] {
        auto info = std::make_shared<PersonInfoViewController>();
        // The profile screen gets its QR code screen as a maker too, so that screen is created
        // only when the profile calls it.
        info->makeMyQRCode = [] { return std::make_shared<myErWeiMaViewController>(); };
        return info;
      });
      break;
    case 1:
      if (signedStudent && indexPath.row == 0) {
        // Passes false, so this tab leaves the bar as it is for the timetable; the wrong-question
        // book uses the default and hides it.
        push(makeClassChart, false);
      } else {
        push(makeWrongQuestions);
      }
      break;
    case 2:
      push(indexPath.row == 0 ? makeFriends : makeMessages);
      break;
    default:
      switch (indexPath.row) {
        case 0:
          // No screen is pushed here, so viewWillAppear cannot be relied on to restore the bar;
          // shareToNormal and shareCancel do it.
          hideBar();
          showShareView();
          break;
        case 1:
          push([] { return std::make_shared<ChangePasswordViewController>(); });
          break;
        case 2:
          push(makeFeedback);
          break;
        default:
          push(makeAbout);
          break;
      }
  }
}

void NewPersonalViewController::setting() { push(makeSettings); }

void NewPersonalViewController::zhuanzheng() {
  push([] { return std::make_shared<ZhuanZhengYeMianViewController>(); }, false);
}

// The button and label for sharing to a friend are hidden on each opening, after the sheet has
// been shown, so this invitation goes out only through the remaining choices.
void NewPersonalViewController::showShareView() {
  auto sheet = vbShareView.lock();
  if (!sheet) return;
  sheet->showShareView(*view());
  sheet->shareToMyFriendBtn->setHidden(true);
  sheet->shareToMyFriendLabel->setHidden(true);
}

void NewPersonalViewController::shareToNormal(int platformType) {
  // Comes before the sheet is locked, so the bar returns even if the sheet no longer exists.
  showBar();
  auto sheet = vbShareView.lock();
  if (!sheet) return;
  sheet->dissmissShareView();
  auto user = currentUser();
  // Built once and used twice, at the end of the message and as the link itself, so both name the
  // same inviter. Without a user the id in it is empty.
  const std::string link = invitationLink(user ? user->userID : std::string());
  sheet->shareWithTitle(kInviteTitle,
                        "我正在e卓禾-个性化学习app做题，随时随地学习，更有效利用零散时间 下载地址" + link,
                        "icon", link, platformType);
}

// Undoes the hideBar of the invitation row when the user picks no target.
void NewPersonalViewController::shareCancel() { showBar(); }

}  // namespace zorbe
