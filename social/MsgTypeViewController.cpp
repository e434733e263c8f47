#include "social/MsgTypeViewController.h"

#include "app/PageViewLog.h"
#include "content/CurrentUser.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "social/MsgListRow.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "消息分类页面";
constexpr const char* kCellID = "MsgListCell";
}  // namespace

void MsgTypeViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<MsgTypeViewController>(shared_from_this());
  std::weak_ptr<MsgTypeViewController> weak = me;
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "我的消息";
  navView->titleLabel->adjustsFontSizeToFitWidth = true;
  navView->titleLabel->minimumScaleFactor = 8 / navView->titleLabel->font.size;
  navView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->backVC();
      },
      ControlEventTouchUpInside);
  msgTableView = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  msgTableView->setBackgroundColor(Color::white());
  msgTableView->separatorNone = true;
  msgTableView->setTableHeaderView(std::make_shared<View>(Rect{0, 0, screen.width(), 10}));
  msgTableView->dataSource = me;
  msgTableView->setDelegate(me);
  view()->addSubview(msgTableView);
  view()->addSubview(navView);
}

void MsgTypeViewController::viewWillAppear(bool) { UpdateMsgDataSource("0"); }
void MsgTypeViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void MsgTypeViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void MsgTypeViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MsgTypeViewController::UpdateMsgDataSource(const std::string& parentID) {
  msgDataSource = MsgModel::GetMsgItemArrayToSQLWithMsgType(msgType, parentID, currentUserID(), false);
  if (msgTableView) msgTableView->reloadData();
}

std::shared_ptr<TableViewCell> MsgTypeViewController::cellForRowAtIndexPath(TableView& table,
                                                                            IndexPath indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellID);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellID);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  const auto previous = cell->contentView()->subviews();
  for (const auto& subview : previous) subview->removeFromSuperview();
  cell->contentView()->addSubview(MsgListRow::view(msgDataSource[indexPath.row], currentUserID()));
  return cell;
}

std::optional<double> MsgTypeViewController::heightForRowAtIndexPath(TableView&, IndexPath) {
  return MsgListRow::kHeight;
}

void MsgTypeViewController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(msgDataSource.size())) return;
  const MsgModel row = msgDataSource[indexPath.row];
  if (auto nav = navigationController()) MsgListRow::openChat(*nav, row, false);
}

}  // namespace zorbe
