/*
 * Lists the current user's stored root messages of one kind and opens the thread of the one
 * tapped. Each appearance runs the query again, so msgType must be set before the screen is shown.
 * The result sits in msgDataSource, from which the table takes its row count, its cells and the
 * tapped message.
 */
#include "social/MsgTypeViewController.h"

#include "app/PageViewLog.h"
#include "content/CurrentUser.h"
#include "platform/ui/NavigationController.h"
#include "social/MsgListRow.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "消息分类页面";
}  // namespace

// The back callback holds the controller weakly, so the header that stores it does not keep its
// own controller alive.
void MsgTypeViewController::viewDidLoad() {
  auto me = std::static_pointer_cast<MsgTypeViewController>(shared_from_this());
  std::weak_ptr<MsgTypeViewController> weak = me;
  auto views = MsgListRow::addList(*view(), me, me, [weak] {
    if (auto self = weak.lock()) self->backVC();
  });
  navView = views.header;
  msgTableView = views.table;
}

void MsgTypeViewController::viewWillAppear(bool) { UpdateMsgDataSource("0"); }
void MsgTypeViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void MsgTypeViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void MsgTypeViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The table is null until viewDidLoad has run; a call before that only fills msgDataSource.
void MsgTypeViewController::UpdateMsgDataSource(const std::string& parentID) {
  msgDataSource = MsgModel::GetMsgItemArrayToSQLWithMsgType(msgType, parentID, currentUserID(), false);
  if (msgTableView) msgTableView->reloadData();
}

std::shared_ptr<TableViewCell> MsgTypeViewController::cellForRowAtIndexPath(TableView& table,
                                                                            IndexPath indexPath) {
  return MsgListRow::cell(table, msgDataSource[indexPath.row], currentUserID());
}

std::optional<double> MsgTypeViewController::heightForRowAtIndexPath(TableView&, IndexPath) {
  return MsgListRow::kHeight;
}

void MsgTypeViewController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(msgDataSource.size())) return;
  // Copied, because a reload while openChat runs would replace the vector and leave a reference
  // dangling.
  const MsgModel row = msgDataSource[indexPath.row];
  if (auto nav = navigationController()) MsgListRow::openChat(*nav, row, false);
}

}  // namespace zorbe
