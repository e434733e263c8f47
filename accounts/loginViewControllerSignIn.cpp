// The sign-in road of the login object: token requests, the user-information fetch, entering the
// application and the failure roads.
#include "accounts/AccountFiles.h"
#include "accounts/loginViewController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/PushChannel.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"
#include "platform/ui/ProgressHUD.h"
#include "reports/DoQuestionRank.h"
#include "social/MessageNotice.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::ProgressHUD;
namespace text = platform::text;
namespace log = platform::log;

namespace {

// Posted when a sign-in is refused or its transfer fails; the name below it is posted after a
// successful entry.
constexpr const char* kEndRefreshing = "EndRefreshing";
constexpr const char* kLoginReload = "LoginReload";

std::shared_ptr<SystemConfig> config() { return Single::sharedSingle().systemConfig(); }

// Only decides whether a sign-in shows its progress: with a token from before, it runs without the
// status message.
bool hasSavedToken() {
  auto c = config();
  return c && !c->accessToken().empty();
}

void setWindowRoot(std::shared_ptr<platform::ViewController> root) {
  MainWindow::setRootViewController(std::move(root));
}

// Besides the empty text, these are the forms a null id takes once it has been turned into a
// string.
bool isNoAccount(const std::string& userID) {
  return userID.empty() || userID == "<null>" || userID == "(null)";
}

}  // namespace

bool loginViewController::isMobileNumber(const std::string& value) {
  // Two digits starting with 1 and nine more make eleven. The whole text must match, so a country
  // prefix or a space is enough to fail.
  static const platform::Regex pattern("(1[0-9])\\d{9}");
  return pattern.matchesWhole(value);
}

bool loginViewController::isEmail(const std::string& value) {
  // The last part must have two to four letters: ".info" passes, ".museum" does not.
  static const platform::Regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  return pattern.matchesWhole(value);
}

std::string loginViewController::popServerID(const std::string& name) {
  // The conditional binds last, so it chooses on the whole test: a plain name such as "abc" gives
  // "12".
  return (isMobileNumber(name) && text::length(name) == 11) || isEmail(name) ? "10" : "12";
}

bool loginViewController::isAcceptedToken(const ordered_json& reply) {
  if (!reply.is_object()) return false;
  auto msg = reply.find("msg");
  auto token = reply.find("accessToken");
  // The tests run from left to right, so a missing key or a value of another type ends in a
  // refusal before get could throw.
  return msg != reply.end() && msg->is_string() && msg->get<std::string>() == "ok" && token != reply.end() &&
         token->is_string() && !token->get<std::string>().empty();
}

std::string loginViewController::refusalText(const ordered_json& reply) {
  if (!reply.is_object()) return {};
  auto msg = reply.find("msg");
  if (msg == reply.end() || !msg->is_string() || msg->get_ref<const std::string&>() == "ok") return {};
  return msg->get<std::string>();
}

bool loginViewController::isTemporaryUser(const std::shared_ptr<User>& user) {
  // A null user stops the test at once and counts as not temporary.
  return user && text::intValue(user->status) == -1 && user->domain == "tmp.com";
}

MessageNotice loginViewController::welcomeNotice(const std::string& userID, platform::time::Date now) {
  MessageNotice notice;
  notice.NoticeID = "999999";
  notice.TypeID = "9999";
  notice.Title = "同学,你好";
  notice.Note =
      "你来晚了!"
      "我们全国50万e卓禾的同学等你好久了，来和我们一起做题吧！你可以点击“添加练习”，自己选择知识点做题，"
      "也可以“摇一摇”，试试运气。还有，我们每周五会汇总全国同学做错较多的题，推荐给你“每周高频错题”。当然，如"
      "果你是卓禾"
      "的学员，你还可以在这里完成老师留的作业或练习。先说这么多，去试试吧！";
  notice.Status = "1";
  notice.IsRead = "0";
  notice.UserID = userID;
  notice.CreateUser = userID;
  notice.CreateTime = platform::time::format(now, "yyyy-MM-dd HH:mm:ss");
  // The first ten characters are the yyyy-MM-dd part; both ends of the notice's period are
  // reckoned from that day without its time.
  const std::string day = text::substringToIndex(notice.CreateTime, 10);
  notice.BeginTime = Util::GetBeforeOrLaterDateStringWithTimeString(day, -1);
  notice.EndTime = Util::GetBeforeOrLaterDateStringWithTimeString(day, 10000);
  return notice;
}

bool loginViewController::beginSignIn() {
  Road expected = Road::Free;
  // Of several callers only the one that turns Free into Busy goes on. The strong form matters
  // because there is no loop: the weak one may fail without cause and would turn a sign-in away
  // from a free road.
  if (!road_.compare_exchange_strong(expected, Road::Busy)) return false;
  // Stored only after the claim. A caller that was refused must not touch the value, or it would
  // make an abandoned road look current again.
  roadEpoch_.store(signInEpoch_.load());
  return true;
}

void loginViewController::endAbandonedSignIn() {
  log::info("退出登录时的登录已放弃");
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  // The road is ended on the main thread because endSignIn calls the waiting reports, which are
  // promised that thread.
  platform::dispatchMain([self] { self->endSignIn(); });
}

// Each claimed road must come here exactly once for its end: a missed call would leave the road
// taken and refuse later sign-ins.
void loginViewController::endSignIn() {
  Road state = road_.load();
  while (true) {
    const Road next = state == Road::BusyWithUserInfoQueued ? Road::Busy : Road::Free;
    // On failure the exchange reloads state and the next value is worked out again, so a fetch
    // queued at this very moment is not overlooked. After the loop, state holds what the road was
    // before.
    if (road_.compare_exchange_weak(state, next)) break;
  }
  // The queued fetch keeps the road taken and starts now.
  if (state == Road::BusyWithUserInfoQueued) {
    {
      // The reports hear how that fetch ends.
      std::lock_guard lock(reportsMutex_);
      // The success of the road that just ended must not be passed on as the result of the fetch
      // that follows.
      entered_ = false;
    }
    // The epoch is not renewed, so a fetch queued on an abandoned road counts as abandoned too.
    startUserInfoFetch();
    return;
  }
  std::vector<UserInfoReport> reports;
  bool entered = false;
  {
    std::lock_guard lock(reportsMutex_);
    // The list is emptied under the lock, but the reports are called after it is released. A
    // report may call getUserInfo, which takes the same mutex and would otherwise block forever;
    // by then the road is free as well.
    reports.swap(reports_);
    std::swap(entered, entered_);
  }
  for (auto& report : reports) report(entered);
}

void loginViewController::loginWithUserName(const std::string& name, const std::string& password) {
  endEditing();
  // Empty values are turned away before the road is claimed, so these returns have nothing to
  // free.
  if (name.empty()) {
    ProgressHUD::showError("用户名不能为空", 2);
    return;
  }
  if (password.empty()) {
    ProgressHUD::showError("密码不能为空", 2);
    return;
  }
  // The order matters: while a paper is loading the test stops early and the road is not claimed.
  // Past this line the road is held, and every outcome has to lead to endSignIn.
  if (Single::sharedSingle().downLoadPaperIsLoading() || !beginSignIn()) {
    return;
  }
  if (!hasSavedToken()) {
    ProgressHUD::showStatus("正在登录");
  }
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  // The request blocks until its reply, so it leaves the main thread. The captured self keeps the
  // object alive until then.
  platform::dispatchGlobal(platform::QueuePriority::Default,
                           [self, name, password] { self->requestToken(name, password); });
}

void loginViewController::requestToken(const std::string& name, const std::string& password) {
  auto outcome = ServiceRequest(endpoints::oauth2_access_token)
                     .field("grant_type", ordered_json("password"))
                     .field("popServerID", ordered_json(popServerID(name)))
                     .field("username", ordered_json(name))
                     .field("password", ordered_json(password))
                     .runSynchronous();
  // Name and password are saved only through this callback, so a refused sign-in leaves the
  // earlier ones in place. Capturing by reference is fine because tokenReplied calls it before it
  // returns.
  tokenReplied(outcome, [&](SystemConfig& c) {
    c.setUserName(name);
    c.setPassword(password);
  });
}

void loginViewController::ghostLogin() {
  // The same claim as in loginWithUserName, so a temporary sign-in and a password sign-in cannot
  // run side by side.
  if (Single::sharedSingle().downLoadPaperIsLoading() || !beginSignIn()) {
    return;
  }
  if (!hasSavedToken()) {
    ProgressHUD::showStatus("正在登录");
  }
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  platform::dispatchGlobal(platform::QueuePriority::Default, [self] { self->requestTemporaryToken(); });
}

void loginViewController::requestTemporaryToken() {
  const std::string code = AccountFiles::readDeviceCode().value_or("(null)");
  auto user = Single::sharedSingle().userInfo();
  // Reads the given member of the current user. Without a user the text "(null)" is sent, so the
  // key is still present, as it is for a missing device code.
  auto orNull = [&](const std::string User::*field) { return user ? (*user).*field : std::string("(null)"); };
  auto outcome = ServiceRequest(endpoints::oauth2_authtmpuser)
                     .query("n", "1")
                     .clientKeys()
                     .query("gradeid", orNull(&User::gradeID))
                     .query("province", orNull(&User::province))
                     .query("city", orNull(&User::city))
                     .query("checkcode", code)
                     .runSynchronous();
  // Nothing to keep: this road has no name or password, and the saved ones stay as they are.
  tokenReplied(outcome, [](SystemConfig&) {});
}

void loginViewController::tokenReplied(const ServiceOutcome& outcome,
                                       const std::function<void(SystemConfig&)>& keepCredentials) {
  // Tested before anything else, so that after a logout neither a failure nor a token has any
  // effect.
  if (roadAbandoned()) {
    endAbandonedSignIn();
    return;
  }
  if (outcome.isTransportFailure()) {
    transportFailure(*outcome.transportError);
    return;
  }
  if (!isAcceptedToken(outcome.json)) {
    refused(outcome.json);
    return;
  }
  if (auto c = config()) {
    keepCredentials(*c);
    // Read without further tests because isAcceptedToken has already made sure of a non-empty
    // text.
    c->setAccessToken(outcome.json["accessToken"].get<std::string>());
    c->saveAutoLogin();
  }
  // Called directly, as this already runs off the main thread. The road stays taken and is ended
  // by the fetch.
  fetchUserInfo();
}

void loginViewController::fiveMinutesbackgroundLogin() {
  log::info("开始自动登录");
  // Decided by the shared user, so callers have to set that user before they come here.
  if (isTemporaryUser(Single::sharedSingle().userInfo())) {
    ghostLogin();
    return;
  }
  auto c = config();
  // Without a configuration both texts are empty, and loginWithUserName stops at the missing name.
  loginWithUserName(c ? c->userName() : std::string(), c ? c->password() : std::string());
}

void loginViewController::getUserInfo(UserInfoReport report) {
  if (report) {
    std::lock_guard lock(reportsMutex_);
    // Stored before the road is touched, so the fetch started below cannot end before its report
    // is in the list.
    reports_.push_back(std::move(report));
  }
  Road state = road_.load();
  while (true) {
    // A free road is claimed for this fetch. A busy one is marked, and marking it twice changes
    // nothing, so three requests during one sign-in lead to a single fetch.
    const Road next = state == Road::Free ? Road::Busy : Road::BusyWithUserInfoQueued;
    if (road_.compare_exchange_weak(state, next)) break;
  }
  if (state == Road::Free) {
    // As in beginSignIn, the epoch is taken once the road is held and before the fetch can compare
    // it.
    roadEpoch_.store(signInEpoch_.load());
    startUserInfoFetch();
  } else {
    log::info("getUserInfo waits for the sign-in under way");
  }
}

// The caller must already hold the road, since fetchUserInfo ends it without claiming it.
void loginViewController::startUserInfoFetch() {
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  platform::dispatchGlobal(platform::QueuePriority::Default, [self] { self->fetchUserInfo(); });
}

void loginViewController::fetchUserInfo() {
  auto outcome = ServiceRequest(endpoints::user_getinfo).runSynchronous();
  // The request may have taken a while, and a logout during it must win over whatever the reply
  // says.
  if (roadAbandoned()) {
    endAbandonedSignIn();
    return;
  }
  if (outcome.isTransportFailure()) {
    transportFailure(*outcome.transportError);
    return;
  }
  log::info("获取用户信息成功");
  const ordered_json& reply = outcome.json;
  if (!reply.is_object()) {
    // Not a user object: the same road as a failed transfer, without a text.
    transportFailure(0);
    return;
  }
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  if (text::valueText(reply, "error") == "10002") {
    // Windows and messages belong to the main thread. entered_ is still false here, so the reports
    // hear a failure.
    platform::dispatchMain([self] {
      self->endSignIn();
      ProgressHUD::showError("系统错误", 1);
      setWindowRoot(Single::sharedSingle().loginNav);
    });
    return;
  }
  auto user = std::make_shared<User>(reply);
  if (isNoAccount(user->userID)) {
    platform::dispatchMain([self] {
      self->endSignIn();
      setWindowRoot(Single::sharedSingle().loginNav);
      ProgressHUD::dismiss();
    });
    return;
  }
  if (!platform::Url::isWellFormedId(user->userID)) {
    // An id that is no id ("[1]", "../x") never becomes the user, a file's content or a path.
    log::info("用户信息的用户ID无效");
    transportFailure(0);
    return;
  }
  // A reply without a usable grade gets the first one: "0" becomes "1", together with the matching
  // name.
  if (user->gradeID == "0" || user->gradeID == "<null>" || user->gradeID == "(null)") {
    user->gradeID = "1";
    user->gradeName = "小学一年级";
  }
  // The last test before anything is written, so a logout seen here leaves the database, the files
  // and the shared user untouched. One that comes later is caught by enterApplication.
  if (roadAbandoned()) {
    endAbandonedSignIn();
    return;
  }
  log::info("登录：{}", user->userID);
  log::info("________userid_______{}", user->userID);
  // The welcome notice goes only to a user new to this device; a known one just has the record
  // refreshed.
  if (User::IsUserInfoAtSQL(*user)) {
    log::info("该用户已存在,更新用户本地信息");
    User::UpdateUserInfo(*user);
  } else {
    User::addUserInfoForUser(*user);
    MessageNotice::AddMessageNoticeToSQLFromModel(welcomeNotice(user->userID, platform::time::now()));
    log::info("新用户，插入数据库");
  }
  // Written once the record is stored with a real id, so a reply without an account never
  // replaces the id of the device's temporary user.
  AccountFiles::writeLastUserID(user->userID);
  // Set before the step to the main thread, because enterApplication reads the user from there.
  Single::sharedSingle().setUserInfo(user);
  if (auto c = config()) {
    c->setFristLogin("NO");
    c->saveFristLogin();
  }
  platform::dispatchMain([self] { self->enterApplication(); });
}

void loginViewController::enterApplication() {
  // Runs on the main thread, like abandonSignIn, so no logout can slip in between this test and
  // the end of the method.
  if (roadAbandoned()) {
    // The logout came after the user was kept: it stays signed out.
    Single::sharedSingle().setUserInfo(nullptr);
    if (auto c = config()) c->setAccessToken("");
    endSignIn();
    return;
  }
  {
    std::lock_guard lock(reportsMutex_);
    // Must come before endSignIn, which hands this value to the reports. If a fetch is queued,
    // endSignIn clears it again and that fetch decides.
    entered_ = true;
  }
  endSignIn();
  ProgressHUD::dismiss();
  auto& single = Single::sharedSingle();
  // With isReg set, the profile completion is pushed on the login stack and the tab bar does not
  // become the root here.
  if (single.isReg) {
    if (auto screen = makeScreen("UpdateDataViewController"); single.loginNav && screen) {
      single.loginNav->pushViewController(screen, true);
    }
  } else {
    setWindowRoot(single.mainTabBar);
  }
  if (auto user = single.userInfo()) {
    User::GetUserCurrentLevel(user->score, *user);
  }
  bindBaiduPush();
  DoQuestionRank::getDoQuestionRank();
  // Posted last, so listeners already find the new user and the new screen in place.
  platform::NotificationCenter::defaultCenter().post(kLoginReload);
}

void loginViewController::refused(const ordered_json& reply) {
  Single::sharedSingle().setDownLoadPaperIsLoading(false);
  // Taken out before the step to the main thread: the reply belongs to the caller and may be gone
  // when the block runs.
  const std::string msg = refusalText(reply);
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  platform::dispatchMain([self, msg] {
    // Asked again because a logout may have come while the block was waiting. The road is still
    // freed, but nothing is shown.
    if (self->roadAbandoned()) {
      self->endSignIn();
      return;
    }
    self->endSignIn();
    platform::NotificationCenter::defaultCenter().post(kEndRefreshing);
    ProgressHUD::showError(msg, 1);
    setWindowRoot(Single::sharedSingle().loginNav);
  });
}

// Unlike a refusal, this leaves the window's root alone, so the user stays on the present screen.
void loginViewController::transportFailure(int code) {
  auto self = std::static_pointer_cast<loginViewController>(shared_from_this());
  platform::dispatchMain([self, code] {
    if (self->roadAbandoned()) {
      self->endSignIn();
      return;
    }
    platform::NotificationCenter::defaultCenter().post(kEndRefreshing);
    // Takes the progress message away first; an error text follows only when there are words for
    // the code.
    ProgressHUD::dismiss();
    Single::sharedSingle().setDownLoadPaperIsLoading(false);
    self->endSignIn();
    if (auto words = ServiceRequest::loginFailureText(code); !words.empty()) {
      ProgressHUD::showError(words, 1);
    }
  });
}

ordered_json loginViewController::baiduPushDic() const { return PushChannel::shared().baiduPushDic(); }

void loginViewController::setBaiduPushDic(ordered_json binding) {
  PushChannel::shared().setBaiduPushDic(std::move(binding));
}

void loginViewController::bindBaiduPush() {
  // Passes a function and not an id, so the user is looked up when the channel asks; without a
  // user it gets an empty text.
  PushChannel::shared().bindBaiduPush([] {
    auto user = Single::sharedSingle().userInfo();
    return user ? user->userID : std::string();
  });
}

}  // namespace zorbe
