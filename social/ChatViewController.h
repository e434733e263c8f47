#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NavHeaderView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "social/ChatMsgFrame.h"

namespace zorbe {

// The chat "聊天": the stored messages with one user (`isTalk`) or the messages of one thread
// (`parentID`), as bubbles, read from the store once when the view loads; a typed text goes to
// `toUserID` and shows as a bubble once the service has taken it. The opener sets the three
// properties before it pushes the screen.
class ChatViewController : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::TextFieldDelegate {
 public:
  std::string typeName() const override { return "ChatViewController"; }
  ~ChatViewController() override;

  void setIsTalk(bool value) { isTalk = value; }
  void setToUserID(const std::string& value) { toUserID = value; }
  void setParentID(const std::string& value) { parentID = value; }
  bool isTalk = false;
  std::string toUserID;
  std::optional<std::string> parentID;

  // The rows, top to bottom: with `isTalk` the newest 20 messages with the user, oldest first;
  // else the thread's root (when stored) and its newest 20 replies, oldest first. Built on first use.
  std::vector<ChatMsgFrame>& messageFrames();

  std::weak_ptr<platform::TableView> chatTable;
  std::weak_ptr<platform::TextField> field;
  std::weak_ptr<platform::View> inputView;
  std::weak_ptr<platform::ImageView> bgImgView;
  std::weak_ptr<NavHeaderView> nav;

  void viewDidLoad() override;
  // Sends the field's text (the send button and the keyboard's send key).
  void sendMsg();
  void keyboardWillChangeFrame(const platform::Notification& notification);
  void back();
  void rightButonClick();

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;
  void textFieldDidBeginEditing(platform::TextField&) override;
  bool textFieldShouldReturn(platform::TextField&) override;

 private:
  void scrollToLastRow();
  std::optional<std::vector<ChatMsgFrame>> messageFrames_;
  bool observing_ = false;
};

}  // namespace zorbe
