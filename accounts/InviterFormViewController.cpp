/*
 * Lays out a form for an account with an optional inviter, and turns a scanned code into that
 * inviter's id. A scan runs from the button through ErWeiMa and the reader's delegate call to
 * erWeiMaInterface, which stores the id in bindNum; bindInviter later sends it with the current
 * access token. addForm has to run before the field and sliding methods, because they dereference
 * the views it creates. The text delegate methods filter password typing and move bgView between
 * two fixed heights.
 */
#include "accounts/InviterFormViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/InviteScan.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/RequestCompletion.h"
#include "accounts/ScanOverlay.h"
#include "app/ApplicationFont.h"
#include "app/DirectionZBarReaderViewController.h"
#include "app/ServiceEndpoints.h"
#include "platform/log/Log.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

InviterFormViewController::InviterFormViewController(Member member, std::string linkMessage)
    : AuthCodeViewController(std::move(member)), linkMessage_(std::move(linkMessage)) {}

// The positions are relative to bgView, not to the root, so sliding bgView moves the fields and
// buttons together while the header stays in place. The fields are stored in members because the
// delegate methods recognise a field by comparing its address with them.
void InviterFormViewController::addForm(const std::string& title, const std::string& passwordPlaceholder) {
  auto me = std::static_pointer_cast<InviterFormViewController>(shared_from_this());
  std::weak_ptr<InviterFormViewController> weak = me;
  // Wraps a member function in a callback that holds the screen only weakly. The buttons belong to
  // the screen's own view, so a strong pointer here would form a cycle and keep the screen alive;
  // after the screen is gone a tap does nothing.
  auto call = [weak](void (InviterFormViewController::*action)()) {
    return [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width();
  bgView = std::make_shared<View>(Rect{0, kFormY, width, 400});
  root.addSubview(bgView);
  AccountFormViews::addHeader(root, title, call(&InviterFormViewController::back));
  const Font font = applicationFont(14);
  View& form = *bgView;
  phoneField = AccountFormViews::addBand(form, {20, 20, width - 40, 40}, "username.png",
                                         {"phoneField", "请输入手机号或邮箱", font});
  authCodeField =
      AccountFormViews::addBand(form, {20, 70, 150, 40}, "password.png",
                                {"authCodeField", "验证码", font, false, KeyboardType::NumberPad});
  sendMoble = AccountFormViews::addButton(form, {180, 70, width - 200, 40}, "获取验证码", "loginbtn.png",
                                          "loginbtn-2.png", font, Color::black(),
                                          call(&InviterFormViewController::sendMobleClick));
  sendMoble->setIdentifier("sendMoble");
  passwordField = AccountFormViews::addBand(form, {20, 120, width - 40, 40}, "password.png",
                                            {"passwordField", passwordPlaceholder, font, true});
  repasswordField = AccountFormViews::addBand(form, {20, 170, width - 40, 40}, "password.png",
                                              {"repasswordField", "请再次输入密码", font, true});
  // The width leaves room for the scan button on the same line: on a view 320 wide the field runs
  // from 20 to 250 and the button from 260 to 300, the same right edge as the full-width bands.
  inviteidField = AccountFormViews::addBand(form, {20, 220, width - 90, 40}, "username.png",
                                            {"inviteidField", "推荐人手机号(选填)", font});
  AccountFormViews::addButton(form, {width - 60, 220, 40, 40}, "扫一扫", "saoyisao", "", applicationFont(12),
                              Color::black(), call(&InviterFormViewController::saoBtnClick))
      ->setIdentifier("scanButton");
  // Runs after the bands are created, since it goes through the member pointers and each must
  // already be set.
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField, &inviteidField}) {
    (*field)->delegate = me;
  }
}

ServiceRequest InviterFormViewController::bindingRequest(const std::string& inviterID,
                                                         const std::string& accessToken) {
  ServiceRequest request(endpoints::user_bindmyvisitid);
  request.pathId(inviterID).accessToken(accessToken);
  return request;
}

// Sends bindNum and not the text of inviteidField. The token is read at the moment of the call, so
// the account has to be signed in by then, and bindNum has to hold an id because it is not checked
// here.
void InviterFormViewController::bindInviter(int tag) {
  RequestCompletion::start(
      bindingRequest(bindNum, ServiceRequest::currentAccessToken()), tag, [](const ServiceOutcome& outcome) {
        // A transport failure is logged as a fixed text instead of the reply. The user sees
        // nothing in either case.
        log::info("绑定推荐人: {}", outcome.isTransportFailure() ? std::string("网络异常") : outcome.reply);
      });
}

void InviterFormViewController::resignFieldsForCheck() {
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField})
    (*field)->resignFirstResponder();
}

void InviterFormViewController::saoBtnClick() { ErWeiMa(); }

void InviterFormViewController::ErWeiMa() {
  auto reader = std::make_shared<DirectionZBarReaderViewController>();
  reader->readerDelegate = std::static_pointer_cast<InviterFormViewController>(shared_from_this());
  ScanOverlay::prepare(*reader);
  presentViewController(reader, true);
}

// Uses the first symbol found and ignores further ones. imageview must be set before a scan
// finishes, because it is dereferenced here and addForm does not create it.
void InviterFormViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ZBarReaderViewController& reader, const ZBarReaderResults& results) {
  // Without a symbol the reader stays open, and the picture and bindNum keep their values.
  if (results.symbols.empty()) return;
  const std::string scanned = results.symbols.front().data;
  imageview->setImage(Picture::fromImage(results.image));
  reader.dismissViewControllerAnimated(true);
  erWeiMaInterface(scanned);
}

// Only an invite link changes bindNum; after a paper code or a foreign text an inviter scanned
// earlier remains kept. The reading is shown in all cases.
void InviterFormViewController::erWeiMaInterface(const std::string& scanned) {
  const InviteScan::Reading reading = InviteScan::read(scanned);
  if (reading.kind == InviteScan::Kind::Invite) {
    // Stored before the hook runs, so that an override of inviterScanned can already use bindNum,
    // for example through bindInviter.
    bindNum = reading.inviterID;
    inviterScanned();
  }
  InviteScan::show(reading, scanned, linkMessage_);
}

bool InviterFormViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                              const std::string& replacement) {
  // The line break is let through first, so PasswordTypingRule is not asked about it.
  if (replacement == "\n") return true;
  if (&field == passwordField.get() || &field == repasswordField.get()) {
    return PasswordTypingRule::allows(field, range, replacement);
  }
  return true;
}

// Slides the form up for the lower three fields. With bgView at -100 the first password field, at
// 120 in the form, lies at 20 in the root view, and the inviter field, at 220, lies at 120.
bool InviterFormViewController::textFieldShouldBeginEditing(TextField& field) {
  if (&field == passwordField.get() || &field == repasswordField.get() || &field == inviteidField.get()) {
    slideForm(-100);
  }
  return true;
}

// Brings the form back to its resting height whichever field was edited; if it is already there,
// the frame does not change.
bool InviterFormViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  slideForm(kFormY);
  return true;
}

// Takes a target position and not an offset, so moving from one password field to the other does
// not push the form further up.
void InviterFormViewController::slideForm(double y) {
  View::animate(0.4, [this, y] {
    Rect frame = bgView->frame();
    bgView->setFrame({frame.x(), y, frame.width(), frame.height()});
  });
}

void InviterFormViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
