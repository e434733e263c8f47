/*
 * Runs the verification-code step of a screen: a tap sends a code to the typed address, a second
 * button checks the typed code, and a one-second timer drives the send button's countdown.
 * Requests are held by tag, and a reply counts only if it comes from the request now held under
 * its tag. The shared handlers then answer send and check replies, while other tags go to the
 * subclass hooks. The Member values choose the variations between screens, and the subclass must
 * have created the fields and buttons before the countdown or a check uses them.
 */
#include "accounts/AuthCodeViewController.h"

#include "accounts/ReplyText.h"
#include "accounts/loginViewController.h"
#include "app/ServiceEndpoints.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

constexpr const char* kDialogTitle = "提示信息";
constexpr const char* kResend = "重新发送";
constexpr double kDimmed = 0.6;

bool isSentText(const std::string& msg) { return msg == "短信发送成功" || msg == "发送成功"; }

}  // namespace

AuthCodeViewController::AuthCodeViewController(Member member) : member_(std::move(member)) {}

// The timer repeats, so without the cancel it would go on firing with an expired weak pointer.
// Requests still running are detached because this object is their delegate.
AuthCodeViewController::~AuthCodeViewController() {
  stopCountdown();
  for (auto& [tag, request] : running_) {
    if (request) request->clearDelegatesAndCancel();
  }
}

std::optional<ServiceRequest> AuthCodeViewController::sendRequest(const std::string& address,
                                                                  const std::string& type,
                                                                  bool sendsDisplayName) {
  // The mobile rule is tried first. `type` goes only into the mobile request, and the display name
  // only into the e-mail one.
  if (loginViewController::isMobileNumber(address)) {
    ServiceRequest request(endpoints::oauth2_checkmobile);
    request.field("mobile", address).field("type", type);
    return request;
  }
  if (loginViewController::isEmail(address)) {
    ServiceRequest request(endpoints::oauth2_sendvalidatecode);
    request.field("email", address).field("subject", "e卓禾注册验证码");
    if (sendsDisplayName) request.field("displayName", "reg");
    return request;
  }
  return std::nullopt;
}

ServiceRequest AuthCodeViewController::checkRequest(const std::string& address, const std::string& code,
                                                    const std::string& type) {
  ServiceRequest request(endpoints::oauth2_checkcode);
  // The address goes into "mobile" whatever its form; the click handler passes the address field's
  // text as it stands.
  request.field("mobile", address).field("code", code).field("type", type);
  return request;
}

bool AuthCodeViewController::isRunning(int tag) const {
  auto it = running_.find(tag);
  // The pointer is tested too, because `start` reaches its entry with operator[], which creates a
  // null one for a new tag.
  return it != running_.end() && it->second;
}

void AuthCodeViewController::start(const ServiceRequest& request, int tag) {
  // The old request is detached before its entry is overwritten, so it cannot report to this
  // screen any more.
  if (auto old = running_[tag]) old->clearDelegatesAndCancel();
  // Kept by tag because the reply has to be read against the endpoint it was sent to. Entries stay
  // after the request ends, and `at` would throw for a tag that was never started.
  endpoints_.insert_or_assign(tag, request.endpoint());
  running_[tag] =
      request.startAsynchronous(tag, std::static_pointer_cast<AuthCodeViewController>(shared_from_this()));
}

const ServiceEndpoint& AuthCodeViewController::endpointOf(int tag) const { return endpoints_.at(tag); }

void AuthCodeViewController::sendMobleClick() {
  if (isRunning(kSendTag)) return;
  // The count goes back to zero here and not in `startCountdown`, so a countdown started elsewhere
  // goes on from the count already reached.
  totleTime = 0;
  const std::string address = phoneField ? phoneField->text() : std::string();
  if (address.empty()) {
    ReplyText::alert(kDialogTitle, "您还没有输入手机号或Email");
    return;
  }
  phoneField->resignFirstResponder();
  auto request = sendRequest(address, member_.type, member_.sendsDisplayName);
  if (!request) {
    ReplyText::alert(kDialogTitle, "请输入有效的手机号码或Email");
    return;
  }
  start(*request, kSendTag);
}

void AuthCodeViewController::sbumitCheckClick() {
  if (isRunning(kCheckTag)) return;
  // The subclass checks run first; once they pass, both fields are used without a null test, so
  // the subclass must have set them by then.
  if (auto failure = checkFailure()) {
    ReplyText::alert(kDialogTitle, *failure);
    return;
  }
  if (member_.overlayDuringCheck) showOverlay("请求中...");
  resignFieldsForCheck();
  start(checkRequest(phoneField->text(), authCodeField->text(), member_.type), kCheckTag);
  if (member_.stopsCountdownAtCheck) {
    stopCountdown();
    // With the timer stopped no tick will restore the send button, so its title and enabled state
    // are set here.
    sendMoble->setTitle(kResend);
    sendMoble->setEnabled(true);
  }
}

void AuthCodeViewController::resignFieldsForCheck() {
  if (phoneField) phoneField->resignFirstResponder();
}

void AuthCodeViewController::setCheckButtonUsable(bool usable) {
  if (!submitCheck) return;
  submitCheck->setAlpha(usable ? 1 : kDimmed);
  submitCheck->setUserInteractionEnabled(usable);
}

void AuthCodeViewController::startCountdown() {
  stopCountdown();
  // A weak pointer keeps the timer from holding the screen alive; with a strong one the
  // destructor, which cancels the timer, could not run while it repeats.
  std::weak_ptr<AuthCodeViewController> weak =
      std::static_pointer_cast<AuthCodeViewController>(shared_from_this());
  timer_ = RunLoop::main().scheduleTimer(durationFromSeconds(1), true, [weak] {
    if (auto me = weak.lock()) me->calcuRemainTime();
  });
}

void AuthCodeViewController::stopCountdown() {
  if (!timer_) return;
  RunLoop::main().cancelTimer(*timer_);
  timer_.reset();
}

// One tick a second. The first, with the count at 0, shows "(90)"; the ninetieth, at 89, shows
// "(1)"; the ninety-first finds 90, stops the timer and frees both buttons.
void AuthCodeViewController::calcuRemainTime() {
  if (totleTime >= kCountdownSeconds) {
    stopCountdown();
    sendMoble->setTitle(kResend);
    sendMoble->setEnabled(true);
    setCheckButtonUsable(true);
    return;
  }
  sendMoble->setEnabled(false);
  sendMoble->setTitle("(" + std::to_string(kCountdownSeconds - totleTime) + ")");
  ++totleTime;
}

void AuthCodeViewController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  const int tag = request->tag();
  auto it = running_.find(tag);
  // A tag alone is not enough: a newer request may have taken the same tag, and a late reply to
  // the old one must not end it.
  if (it == running_.end() || it->second != request) return;
  ServiceOutcome outcome = ServiceRequest::outcomeOf(endpointOf(tag), request);
  // Erased before the handlers run, so that they can start a request under the same tag without
  // dropping this one as still running.
  running_.erase(it);
  if (tag == kSendTag) {
    sendReplied(outcome);
  } else if (tag == kCheckTag) {
    checkReplied(outcome);
  } else {
    otherRequestFinished(tag, outcome);
  }
}

void AuthCodeViewController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  const int tag = request->tag();
  auto it = running_.find(tag);
  if (it == running_.end() || it->second != request) return;
  running_.erase(it);
  request->clearDelegatesAndCancel();
  if (tag == kSendTag || tag == kCheckTag) {
    showTransportFailure();
  } else {
    otherRequestFailed(tag);
  }
}

void AuthCodeViewController::otherRequestFinished(int, const ServiceOutcome&) {}

void AuthCodeViewController::otherRequestFailed(int) { showTransportFailure(); }

void AuthCodeViewController::sendReplied(const ServiceOutcome& outcome) {
  const ordered_json& reply = outcome.json;
  const int result = ServiceRequest::resultValue(reply);
  const std::string msg = ReplyText::msg(reply);
  // In the recovery form only result 1 counts as sent; any other value blocks the check button and
  // starts no countdown.
  if (member_.sendReplyForm == SendReplyForm::Recovery) {
    if (result == 1) {
      setCheckButtonUsable(true);
      ReplyText::alert(kDialogTitle, "验证码已发送");
      startCountdown();
    } else {
      setCheckButtonUsable(false);
      ReplyText::alert(kDialogTitle, ReplyText::refusal(reply));
    }
    return;
  }
  const bool keepsTaps = member_.sendReplyForm == SendReplyForm::CommonDimOnly;
  // Dims the check button after a failure. With CommonDimOnly the tap setting is left as it was,
  // so a button that was usable stays usable.
  auto dim = [&] {
    if (!submitCheck) return;
    submitCheck->setAlpha(kDimmed);
    if (!keepsTaps) submitCheck->setUserInteractionEnabled(false);
  };
  // Any result but 0 starts the countdown; the message text alone decides whether the check button
  // becomes usable or is dimmed.
  if (result != 0) {
    if (isSentText(msg)) {
      setCheckButtonUsable(true);
    } else {
      dim();
    }
    ReplyText::alert(kDialogTitle, msg);
    startCountdown();
    return;
  }
  ReplyText::alert(kDialogTitle,
                   msg == "发送失败" ? std::string("验证码发送失败，请稍候再试") : ReplyText::refusal(reply));
  dim();
}

void AuthCodeViewController::checkReplied(const ServiceOutcome& outcome) {
  if (ServiceRequest::resultValue(outcome.json) == 1) {
    // An overlay put up for the check is still showing when this runs; only a refusal hides it
    // below.
    codeAccepted();
    startCountdown();
    return;
  }
  if (member_.overlayDuringCheck) hideOverlay(0.5);
  ReplyText::alert(kDialogTitle, ReplyText::refusal(outcome.json));
}

// A fresh overlay each time, so a hide still pending for the last one cannot take the new one away.
void AuthCodeViewController::showOverlay(const std::string& text, ProgressHUDMode mode) {
  if (hud) hud->removeFromSuperview();
  hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->removeFromSuperViewOnHide = true;
  hud->setMode(mode);
  hud->setLabelText(text);
}

void AuthCodeViewController::hideOverlay(double afterSeconds) {
  if (hud) hud->hide(true, afterSeconds);
}

void AuthCodeViewController::showTransportFailure() {
  // This replaces an overlay already showing, so a failed check needs no hide of its own. It also
  // sets `hud`, which the next line relies on.
  showOverlay("网络异常,请检查网络", ProgressHUDMode::Text);
  hud->hide(true, 1);
}

}  // namespace zorbe
