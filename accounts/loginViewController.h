#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/time/Time.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class MessageNotice;
struct ServiceOutcome;
class SystemConfig;
class NavHeaderView;
class User;

// The one login object of the run (Single.loginVC): the login screen, the root of the login stack,
// and the owner of the sign-in road that every other screen reaches through it. Created once by
// the start-up; it observes "SubmitQuestionAnswer" for its whole life.
class loginViewController : public platform::ViewController,
                            public platform::TextFieldDelegate,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
 public:
  static constexpr long kUserNameTag = 1000;
  static constexpr long kPasswordTag = 1001;

  loginViewController();
  ~loginViewController() override;
  std::string typeName() const override { return "loginViewController"; }

  // --- the sign-in road ---
  // Password sign-in (main thread).
  void loginWithUserName(const std::string& name, const std::string& password);
  // Temporary-user sign-in with the device code of "userguid.txt" (main thread).
  void ghostLogin();
  // Silent re-login: the temporary user by device code, anyone else by the saved name and password.
  void fiveMinutesbackgroundLogin();
  // The user-information fetch, then entering the application (any thread). Asked for while a
  // sign-in is under way, it runs once that sign-in has ended, whatever its outcome (requests made
  // meanwhile are served by that one fetch). `report`, when given, hears on the main thread how the
  // road ended: true when it entered the application (or pushed the profile completion), false
  // after a failure, a refusal or a reply without an account.
  using UserInfoReport = std::function<void(bool entered)>;
  void getUserInfo(UserInfoReport report = {});
  // Whether a sign-in of this object is under way (its requests have not ended yet), a queued
  // user-information fetch included.
  bool isSigningIn() const { return road_.load() != Road::Free; }
  // The logout: the sign-in under way, if any, ends without signing anyone in; its late replies
  // store, show and post nothing (main thread).
  void abandonSignIn() { ++signInEpoch_; }

  static bool isMobileNumber(const std::string& text);
  static bool isEmail(const std::string& text);
  // "10" for an 11-character mobile number or an e-mail address, else "12".
  static std::string popServerID(const std::string& name);
  // A sign-in reply is accepted when it is a JSON object whose "msg" is "ok" and whose
  // "accessToken" is a non-empty text.
  static bool isAcceptedToken(const nlohmann::ordered_json& reply);
  // What a refused token reply shows: its "msg" when that is a text other than the word of success
  // ("ok" with a token that is missing or not a text says nothing of what went wrong), else nothing.
  static std::string refusalText(const nlohmann::ordered_json& reply);
  // The user record counts as the temporary user: status -1 and domain "tmp.com".
  static bool isTemporaryUser(const std::shared_ptr<User>& user);
  // The welcome notice for a user stored on the device for the first time.
  static MessageNotice welcomeNotice(const std::string& userID, platform::time::Date now);

  // The push binding, kept by the push channel; bindBaiduPush registers it after a sign-in.
  nlohmann::ordered_json baiduPushDic() const;
  void setBaiduPushDic(nlohmann::ordered_json binding);
  void bindBaiduPush();

  // The login object of the run (Single.loginVC), or null before the start-up created it.
  static std::shared_ptr<loginViewController> shared();

  // The answer notification's handler (the start-up installs AnswerSubmissionRelay; without one
  // answers are only counted).
  using AnswerRelay = std::function<void(const platform::Notification&)>;
  AnswerRelay submitQuestionAnswerRelay;
  void submitQuestionAnswer(const platform::Notification& notification);

  // The makers of the registration and password screens that the login object opens
  // ("UpdateDataViewController", "userMoblieAuthController", "findPWDAuthMobileController",
  // "NewRegisterViewController"), installed by the start-up. A screen without a maker is not opened.
  using ScreenFactory = std::function<std::shared_ptr<platform::ViewController>()>;
  std::map<std::string, ScreenFactory> screenFactories;
  std::shared_ptr<platform::ViewController> makeScreen(const std::string& name) const;

  // --- the login screen ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void login();
  void regester();
  void findPWDBtn();
  void hideLoginImageView();
  void immediateToUse();
  void immediateRegister();
  void resignBtnClick();
  void keyboardWillChangeFrame(const platform::Notification& notification);

  std::shared_ptr<platform::TextField> userNameField;
  std::shared_ptr<platform::TextField> passwordField;
  std::shared_ptr<platform::TableView> _tableView;
  std::shared_ptr<platform::ImageView> loginImageView;
  std::weak_ptr<NavHeaderView> navHeaderView;

  // Text field delegate.
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  // Table of the two fields.
  long numberOfRowsInSection(platform::TableView&, long) override { return 2; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 44;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 0; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  // Claims the road for one sign-in; false when one is under way.
  bool beginSignIn();
  // Frees the road, or hands it straight to the user-information fetch queued meanwhile.
  void endSignIn();
  void startUserInfoFetch();
  void requestToken(const std::string& name, const std::string& password);
  void requestTemporaryToken();
  // The common end of both token requests: failure roads, or the token kept and the user fetched.
  void tokenReplied(const ServiceOutcome& outcome, const std::function<void(SystemConfig&)>& keepCredentials);
  void fetchUserInfo();
  void refused(const nlohmann::ordered_json& reply);
  void transportFailure(int code);
  void enterApplication();
  void endEditing();
  std::shared_ptr<platform::View> buildLoginImageView();

  // The sign-in road: free, taken, or taken with a user-information fetch waiting for it. Claimed,
  // queued on and freed in one atomic step each, so a request that meets a running sign-in is
  // never lost between the test and the set.
  enum class Road { Free, Busy, BusyWithUserInfoQueued };
  // The reports waiting for the road to end, and whether the road's last run entered.
  std::mutex reportsMutex_;
  std::vector<UserInfoReport> reports_;
  bool entered_ = false;
  std::atomic<Road> road_{Road::Free};
  // Raised by abandonSignIn; the road keeps the value it started with, so a road that finds them
  // apart was abandoned.
  std::atomic<unsigned> signInEpoch_{0};
  std::atomic<unsigned> roadEpoch_{0};
  bool roadAbandoned() const { return roadEpoch_.load() != signInEpoch_.load(); }
  // The end of an abandoned road: only the road is freed.
  void endAbandonedSignIn();
  bool observing_ = false;
};

}  // namespace zorbe
