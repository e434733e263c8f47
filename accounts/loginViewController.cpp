// The login screen: its form, typing rules, keyboard handling and the first-run overlay.
#include "accounts/loginViewController.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "accounts/TempUserViewController.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kPageName = "登录页面";

void showPlainAlert(const std::string& message) {
  auto alert = std::make_shared<AlertView>("温馨提示", message, "确定");
  alert->show();
}

std::shared_ptr<View> line(double y) {
  auto view = std::make_shared<View>(Rect{0, y, Screen::mainScreen().bounds().width(), 0.5});
  view->setBackgroundColor(Color{0.8, 0.8, 0.8, 1});
  return view;
}

}  // namespace

// The cast gives null both when loginVC is not set and when it holds another kind of controller,
// so callers must test the result.
std::shared_ptr<loginViewController> loginViewController::shared() {
  return std::dynamic_pointer_cast<loginViewController>(Single::sharedSingle().loginVC);
}

// A name without an entry and an entry holding an empty function are treated alike, because
// calling an empty std::function throws. The methods that open screens here test the null result
// and then simply stay where they are.
std::shared_ptr<ViewController> loginViewController::makeScreen(const std::string& name) const {
  auto it = screenFactories.find(name);
  if (it == screenFactories.end() || !it->second) {
    log::warn("{} 尚不可用", name);
    return nullptr;
  }
  return it->second();
}

// The handler captures the bare this, since shared_from_this cannot be used before a shared
// pointer owns the object. That makes the removal in the destructor necessary: a later
// notification would otherwise reach a destroyed object.
loginViewController::loginViewController() {
  NotificationCenter::defaultCenter().addObserver(this, "SubmitQuestionAnswer", nullptr,
                                                  [this](const Notification& n) { submitQuestionAnswer(n); });
}

loginViewController::~loginViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// An installed relay takes the notification over completely. The two counters below are raised
// only without one.
void loginViewController::submitQuestionAnswer(const Notification& notification) {
  if (submitQuestionAnswerRelay) {
    submitQuestionAnswerRelay(notification);
    return;
  }
  Single::sharedSingle().incrementOverCount();
  ++Single::sharedSingle().onePaperDoQuestionCount;
}

// Needs the controller to be owned by a shared pointer already. Views are added from back to
// front: the table, the buttons over it, and last the guide overlay that covers them.
void loginViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  std::weak_ptr<loginViewController> weak = self;
  // Showing and hiding share one handler, which works from the keyboard's end position and so
  // needs no case for each.
  for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [weak](const Notification& n) {
      if (auto me = weak.lock()) me->keyboardWillChangeFrame(n);
    });
  }
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  auto root = view();
  root->setBackgroundColor(Color::rgb255(242, 242, 242));
  const Rect screen = Screen::mainScreen().bounds();

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "登录";
  // Starts invisible because the guide overlay is shown first; hideLoginImageView fades the header
  // in while the overlay fades out.
  header->setAlpha(0);
  header->leftButton->setHidden(true);
  header->rightButon->setHidden(true);
  // Inside the navigation controller's view the header lies over the whole stack, not just over
  // this screen. That is why viewDidDisappear has to remove it; otherwise it would stay on top of
  // the screens pushed later.
  if (auto nav = navigationController()) {
    nav->view()->addSubview(header);
  } else {
    root->addSubview(header);
  }
  navHeaderView = header;

  // Both fields get the same frame because each is placed in a table row of its own. The tag is
  // what the delegate methods use to tell them apart.
  auto makeField = [&](long fieldTag, const std::string& placeholder, bool secure) {
    auto field = std::make_shared<TextField>(Rect{45, 0, 275, 44});
    field->tag = fieldTag;
    field->placeholder = placeholder;
    field->secureTextEntry = secure;
    field->font = Font::system(18);
    field->textColor = Color{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
    field->delegate = self;
    return field;
  };
  userNameField = makeField(kUserNameTag, "请输入手机号", false);
  passwordField = makeField(kPasswordTag, "请输入登录密码", true);
  userNameField->setIdentifier("userName");
  passwordField->setIdentifier("password");
  auto config = Single::sharedSingle().systemConfig();
  // Only the exact text "YES" marks a first run and leaves the fields empty. Once a sign-in has
  // stored "NO", the saved name and password are filled in.
  if (config && config->fristLogin() != "YES") {
    userNameField->setText(config->userName());
    passwordField->setText(config->password());
  }

  _tableView = std::make_shared<TableView>(Rect{0, 0, screen.width(), screen.height()});
  _tableView->scrollEnabled = false;
  _tableView->separatorNone = true;
  _tableView->setBackgroundColor(Color::clear());
  auto tableHeader = std::make_shared<View>(Rect{0, 0, screen.width(), 150});
  auto logoArea = std::make_shared<Control>(Rect{0, 20, screen.width(), 130});
  // The logo area is a control so that a touch on it also puts the keyboard away.
  logoArea->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->resignBtnClick();
      },
      ControlEventTouchUpInside);
  auto logo = std::make_shared<ImageView>(Rect{(screen.width() - 100) / 2, 15, 100, 100});
  logo->setImage(Picture::named("vb_logo"));
  logoArea->addSubview(logo);
  tableHeader->addSubview(logoArea);
  tableHeader->addSubview(line(149.5));
  _tableView->setTableHeaderView(tableHeader);
  // Both fields must exist by now: cellForRowAtIndexPath puts these very objects into the rows.
  _tableView->dataSource = self;
  _tableView->setDelegate(self);
  root->addSubview(_tableView);

  // The table header of 150 and two rows of 44 end at 238, so a button at 310 stands clear of the
  // fields. It belongs to the root view and lies over the empty part of the table.
  auto loginButton = std::make_shared<Button>(Rect{15, 310, screen.width() - 30, 40});
  loginButton->setTitle("登  录");
  loginButton->setTitleColor(Color::white());
  loginButton->titleLabel()->font = applicationFont(17);
  loginButton->setBackgroundImage(Picture::named("loginbtn.png"));
  loginButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->login();
      },
      ControlEventTouchUpInside);
  root->addSubview(loginButton);

  const Color linkColor = Color::rgb255(67, 86, 108);
  // "在线注册" ends at the horizontal centre, where the bar stands.
  auto registerButton =
      std::make_shared<Button>(Rect{screen.width() / 2 - 80, screen.height() - 100, 80, 20});
  registerButton->setTitle("在线注册");
  registerButton->setTitleColor(linkColor);
  registerButton->titleLabel()->font = applicationFont(16);
  registerButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->regester();
      },
      ControlEventTouchUpInside);
  root->addSubview(registerButton);
  // Six wide and shifted left by three, the bar is centred: on a screen 320 wide it runs from 157
  // to 163.
  auto bar = std::make_shared<Label>(Rect{screen.width() / 2 - 3, screen.height() - 100, 6, 20});
  bar->text = "|";
  bar->font = applicationFont(18);
  bar->textColor = linkColor;
  root->addSubview(bar);
  auto findButton = std::make_shared<Button>(Rect{226, 350, 90, 20});
  findButton->setTitle("忘记密码？");
  findButton->setTitleColor(Color{1, 0.5, 0, 1});
  findButton->titleLabel()->font = applicationFont(16);
  findButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->findPWDBtn();
      },
      ControlEventTouchUpInside);
  root->addSubview(findButton);

  // Touching the screen outside the fields ends editing.
  root->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto me = weak.lock()) me->endEditing();
  }));

  // Added last, so it lies over the form.
  root->addSubview(buildLoginImageView());
}

// Builds the guide with its three choices: go to the login form, use the application at once, or
// register. The overlay is kept in loginImageView so that it can be faded later, and returned for
// the caller to add.
std::shared_ptr<View> loginViewController::buildLoginImageView() {
  const Rect screen = Screen::mainScreen().bounds();
  // An exact comparison: a screen 568 high gets the tall picture and an overlay of 588, while one
  // of 480 gets the other picture and an overlay of 480.
  const bool tall = screen.height() == 568;
  loginImageView = std::make_shared<ImageView>(Rect{0, 0, screen.width(), screen.height() + (tall ? 20 : 0)});
  loginImageView->setImage(Picture::named(tall ? "loginguide-568h" : "loginguide"));
  // The overlay carries buttons, so it has to accept touches itself.
  loginImageView->setUserInteractionEnabled(true);
  const double h = screen.height();
  std::weak_ptr<loginViewController> weak = std::static_pointer_cast<loginViewController>(shared_from_this());
  struct OverlayButton {
    Rect frame;
    const char* background;
    const char* highlighted;
    void (loginViewController::*action)();
  };
  // A null third entry means there is no separate picture for the pressed state. Heights are
  // reckoned from the middle: on a screen 480 high the two upper buttons stand at 196 and the
  // small one at 260.
  const OverlayButton buttons[] = {
      {{20, h / 2 - 44, 130, 41}, "qidong_but1_hover", nullptr, &loginViewController::hideLoginImageView},
      {{170, h / 2 - 44, 130, 41}, "qidong_but2_hover", nullptr, &loginViewController::immediateToUse},
      {{200, h / 2 + 20, 80, 20},
       "qidong_but3",
       "qidong_but3_hover",
       &loginViewController::immediateRegister},
  };
  for (const auto& entry : buttons) {
    auto button = std::make_shared<Button>(entry.frame);
    button->setBackgroundImage(Picture::named(entry.background));
    if (entry.highlighted)
      button->setBackgroundImage(Picture::named(entry.highlighted), ControlStateHighlighted);
    // Copied out of the table because the handler runs long after this local array is gone.
    auto action = entry.action;
    button->addTarget(
        [weak, action](Control&) {
          if (auto me = weak.lock()) ((*me).*action)();
        },
        ControlEventTouchUpInside);
    loginImageView->addSubview(button);
  }
  return loginImageView;
}

// The cell is made anew on each call, but the field in it is the controller's own, so typed text
// outlives the cell.
std::shared_ptr<TableViewCell> loginViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "loginCell");
  cell->setBackgroundColor(Color::clear());
  auto panel = std::make_shared<View>(Rect{0, 0, Screen::mainScreen().bounds().width(), 44});
  panel->setBackgroundColor(Color::white());
  auto icon = std::make_shared<ImageView>(Rect{15, 15, 16, 16});
  icon->setImage(Picture::named(indexPath.row == 0 ? "icon_user.png" : "key.png"));
  panel->addSubview(icon);
  panel->addSubview(indexPath.row == 0 ? userNameField : passwordField);
  panel->addSubview(line(43.5));
  cell->contentView()->addSubview(panel);
  return cell;
}

void loginViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
}

void loginViewController::viewWillAppear(bool) {
  // Each appearance brings the guide back in full, even after hideLoginImageView has faded it out.
  if (loginImageView) loginImageView->setAlpha(1);
}

void loginViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }

void loginViewController::viewDidDisappear(bool) {
  PageViewLog::end(kPageName);
  endEditing();
  // The header goes with the first departure and is not made again.
  if (auto header = navHeaderView.lock()) header->removeFromSuperview();
}

void loginViewController::endEditing() {
  if (userNameField) userNameField->resignFirstResponder();
  if (passwordField) passwordField->resignFirstResponder();
}

// Takes the fields as they stand; loginWithUserName turns empty ones away.
void loginViewController::login() {
  endEditing();
  loginWithUserName(userNameField->text(), passwordField->text());
}

// Does nothing visible when no maker is installed or there is no navigation controller. The same
// holds for findPWDBtn and immediateRegister.
void loginViewController::regester() {
  if (auto screen = makeScreen("userMoblieAuthController"); screen && navigationController()) {
    navigationController()->pushViewController(screen, true);
  }
}

void loginViewController::findPWDBtn() {
  if (auto screen = makeScreen("findPWDAuthMobileController"); screen && navigationController()) {
    navigationController()->pushViewController(screen, true);
  }
}

void loginViewController::immediateRegister() {
  log::info("跳转控制器");
  if (auto screen = makeScreen("NewRegisterViewController"); screen && navigationController()) {
    navigationController()->pushViewController(screen, true);
  }
}

void loginViewController::hideLoginImageView() {
  // The copies keep both views alive for the length of the animation. The header may already be
  // null, as it is removed at the first departure. The overlay is faded but stays in place, so
  // viewWillAppear can bring it back by its alpha alone.
  auto overlay = loginImageView;
  auto header = navHeaderView.lock();
  View::animate(0.8, [overlay, header] {
    if (overlay) overlay->setAlpha(0);
    if (header) header->setAlpha(1);
  });
}

// With a temporary user stored on the device, the application opens at once and the sign-in
// follows in the background. Without one, the screen for temporary users is pushed instead.
void loginViewController::immediateToUse() {
  auto& single = Single::sharedSingle();
  std::shared_ptr<User> user = User::GetTmpUserInfo();
  // Set before the silent login below, which looks at this user to choose the temporary road. With
  // no stored user this also clears the current one.
  single.setUserInfo(user);
  if (user) {
    MainWindow::setRootViewController(single.mainTabBar);
    if (auto config = single.systemConfig()) config->setFristLogin("NO");
    if (auto login = loginViewController::shared()) login->fiveMinutesbackgroundLogin();
    return;
  }
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<TempUserViewController>(), true);
  }
}

void loginViewController::resignBtnClick() { endEditing(); }

void loginViewController::keyboardWillChangeFrame(const Notification& notification) {
  if (!isViewLoaded()) return;
  // The root view is moved up below, which bares a strip of the window; the same colour keeps that
  // strip from showing.
  if (auto window = view()->window()) window->setBackgroundColor(view()->backgroundColor());
  const Rect* end = notification.get<Rect>(kKeyboardFrameEndUserInfoKey);
  const double* duration = notification.get<double>(kKeyboardAnimationDurationUserInfoKey);
  // Without an end frame the keyboard is taken to be at the bottom edge of the screen, which gives
  // no shift for a view of full height.
  const double keyboardTop = end ? end->y() : Screen::mainScreen().bounds().height();
  // Three tenths of the covered height: with a view 568 high and the keyboard's top at 352, the
  // shift is 0.3 * -216 = -64.8. A hidden keyboard has its top at 568 and gives 0. Positive
  // results are cut to 0 below, so the view never moves down.
  const double shift = 0.3 * (keyboardTop - view()->bounds().height());
  auto root = view();
  View::animate(duration ? *duration : 0.25, [root, shift] {
    root->setTransform(AffineTransform::translation(0, shift < 0 ? shift : 0));
  });
}

// Works out the text as it would be after the edit and judges that, so typing, pasting and
// deleting go through the same rules. Returning false leaves the field unchanged.
bool loginViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                        const std::string& replacement) {
  // The range counts UTF-16 units. Applied to the UTF-8 bytes it would cut characters apart: "密"
  // is one unit but three bytes.
  std::u16string composed = text::toUtf16(field.text());
  // Keeps the range inside the text, since replace throws for a start past the end. With five
  // units and a range at 7 of length 3, it becomes an insertion at 5 that removes nothing.
  const std::size_t location = std::min(range.location, composed.size());
  composed.replace(location, std::min(range.length, composed.size() - location), text::toUtf16(replacement));
  if (!composed.empty() && composed.back() == u' ') {
    showPlainAlert("密码不能含有空格");
    return false;
  }
  if (!composed.empty() && (composed.front() == u'\n' || composed.front() == u'\r')) {
    login();
    return true;
  }
  // Sixteen units are the most an edit may leave in the password. A paste that would go beyond is
  // refused as a whole and not shortened; the name has no such limit.
  if (field.tag == kPasswordTag && composed.size() >= 17) {
    return false;
  }
  return true;
}

void loginViewController::textFieldDidBeginEditing(TextField& field) {
  // Someone who starts on the name may be about to sign in as another user, so the password that
  // belonged to the earlier name is dropped.
  if (field.tag == kUserNameTag && passwordField) passwordField->setText("");
}

}  // namespace zorbe
