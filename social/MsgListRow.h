#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/NavHeaderView.h"
#include "platform/time/Time.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "social/MsgModel.h"

namespace zorbe::platform {
class NavigationController;
}

namespace zorbe {

// The row of the message centre and of the list of one kind: the row view, its date text and what
// a tap opens; and the list both show it in.
class MsgListRow {
 public:
  static constexpr double kHeight = 60;

  // The list's views on a white `root`: the table below the header (a 10-point head, no separators,
  // served by `source` and `delegate`), then over it the header "我的消息", whose back button runs
  // `back`.
  struct ListViews {
    std::shared_ptr<NavHeaderView> header;
    std::shared_ptr<platform::TableView> table;
  };
  static ListViews addList(platform::View& root, const std::shared_ptr<platform::TableViewDataSource>& source,
                           const std::shared_ptr<platform::TableViewDelegate>& delegate,
                           std::function<void()> back);
  // The table's cell for `row`: a reused one emptied, holding the row view.
  static std::shared_ptr<platform::TableViewCell> cell(platform::TableView& table, const MsgModel& row,
                                                       const std::string& userID);

  // The row view, as wide as the screen: picture and title by kind, date, text, unread badge
  // (transparent at "0") and separator.
  static std::shared_ptr<platform::View> view(const MsgModel& row, const std::string& userID);
  // The date label of a "yyyy-MM-dd HH:mm:ss" time: "HH:mm" today, "昨天" for the day of the moment
  // 24 hours before now, else "MM-dd". A shorter text shows as stored.
  static std::string dateText(const std::string& createTime, platform::time::Date now);
  // The thread's root id of a row (its ParentID, or its MsgID for a root).
  static std::string rootID(const MsgModel& row);
  // The other party of a row: its FromUser when its ToUser is the user (as whole numbers), else
  // its ToUser.
  static std::string otherParty(const MsgModel& row, const std::string& userID);
  // Marks the row's thread read (for a chat with `isTalk`, every thread with the partner) and pushes
  // the chat on the row's thread.
  static void openChat(platform::NavigationController& navigation, const MsgModel& row, bool isTalk);
};

}  // namespace zorbe
