#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/ServiceRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The verification-code step that the registration, recovery and conversion screens share: the
// address field, the code field, the send button with its 90-second countdown and the check button.
// A subclass builds the view (the four members below), names its member values and says what
// happens after a code the service accepted. The countdown belongs to the screen: it stops when the
// screen goes. A button ignores taps while its own request runs.
class AuthCodeViewController : public platform::ViewController,
                               public platform::HttpRequestDelegate,
                               public platform::TextFieldDelegate {
 public:
  static constexpr int kSendTag = 1;
  static constexpr int kCheckTag = 2;
  static constexpr int kCountdownSeconds = 90;

  // How a send reply is answered: the common form, the common form that only dims the check button
  // on failure (it keeps taking taps), and the recovery form (its own success text).
  enum class SendReplyForm { Common, CommonDimOnly, Recovery };
  struct Member {
    std::string type;       // "0" registration and conversion, "1" recovery
    bool sendsDisplayName;  // "displayName" "reg" in the e-mail request
    SendReplyForm sendReplyForm;
    bool overlayDuringCheck;  // "请求中..." while the code is checked
    bool stopsCountdownAtCheck;
  };

  explicit AuthCodeViewController(Member member);
  ~AuthCodeViewController() override;

  // The code request for an address: to a mobile number or to an e-mail address; nullopt for an
  // address that passes neither rule.
  static std::optional<ServiceRequest> sendRequest(const std::string& address, const std::string& type,
                                                   bool sendsDisplayName);
  static ServiceRequest checkRequest(const std::string& address, const std::string& code,
                                     const std::string& type);

  void sendMobleClick();
  void sbumitCheckClick();
  void calcuRemainTime();
  // Starts the countdown (a running one is stopped first) and stops it.
  void startCountdown();
  void stopCountdown();
  bool isCountingDown() const { return timer_.has_value(); }
  // Whether a request of that tag is under way.
  bool isRunning(int tag) const;

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  std::shared_ptr<platform::TextField> phoneField;
  std::shared_ptr<platform::TextField> authCodeField;
  std::shared_ptr<platform::Button> sendMoble;
  std::shared_ptr<platform::Button> submitCheck;
  std::shared_ptr<platform::ProgressHUD> hud;  // the screen's own overlay, for members that have one
  int totleTime = 0;

 protected:
  // The member's checks before the check request, in order: the text of the first that fails, else
  // nullopt.
  virtual std::optional<std::string> checkFailure() = 0;
  // The service accepted the code.
  virtual void codeAccepted() = 0;
  // Replies and failures of the member's further requests.
  virtual void otherRequestFinished(int tag, const ServiceOutcome& outcome);
  virtual void otherRequestFailed(int tag);
  // Takes the keyboard from the member's fields before the check.
  virtual void resignFieldsForCheck();

  // Starts a request of this screen under `tag`; a request of the same tag still running is dropped.
  void start(const ServiceRequest& request, int tag);
  void setCheckButtonUsable(bool usable);
  // "网络异常,请检查网络" on the overlay for 1 s.
  void showTransportFailure();
  // The screen's overlay with `text`, made over the view on first use.
  void showOverlay(const std::string& text,
                   platform::ProgressHUDMode mode = platform::ProgressHUDMode::Indeterminate);
  void hideOverlay(double afterSeconds);

  Member member_;

 private:
  void sendReplied(const ServiceOutcome& outcome);
  void checkReplied(const ServiceOutcome& outcome);
  const ServiceEndpoint& endpointOf(int tag) const;

  std::optional<platform::TimerId> timer_;
  std::map<int, std::shared_ptr<platform::HttpRequest>> running_;
  std::map<int, ServiceEndpoint> endpoints_;
};

}  // namespace zorbe
