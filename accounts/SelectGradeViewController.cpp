/*
 * Shows the grades in a table and reports the one tapped. The list is loaded once, in the
 * constructor, and a row number is used directly as an index into listArray. The opener sets
 * callback and gradeIDdefault from outside; the default is read as each cell is built, so it
 * should be set before the table loads. A tap on a row and the header's button both leave through
 * baseClickBti.
 */
#include "accounts/SelectGradeViewController.h"

#include "accounts/AccountFormViews.h"
#include "app/PageViewLog.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "选择年级页面";
}

SelectGradeViewController::SelectGradeViewController() : listArray(Grade::GetAllGradeInSql()) {}

void SelectGradeViewController::viewDidLoad() {
  // The header's handler is held by this controller's own view, so it gets a weak reference.
  std::weak_ptr<SelectGradeViewController> weak =
      std::static_pointer_cast<SelectGradeViewController>(shared_from_this());
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const Rect screen = Screen::mainScreen().bounds();
  tableView = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  tableView->setBackgroundColor(Color::clear());
  tableView->dataSource = std::static_pointer_cast<SelectGradeViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<SelectGradeViewController>(shared_from_this()));
  root.addSubview(tableView);
  AccountFormViews::addHeader(root, "选择年级", [weak] {
    if (auto me = weak.lock()) me->baseClickBti();
  });
}

void SelectGradeViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void SelectGradeViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Identifiers are compared as integers, not as text. The empty test keeps a missing default from
// being compared as a number at all.
bool SelectGradeViewController::isMarked(const Grade& grade) const {
  return !gradeIDdefault.empty() && text::integerValue(grade.gradeID) == text::integerValue(gradeIDdefault);
}

std::shared_ptr<TableViewCell> SelectGradeViewController::cellForRowAtIndexPath(TableView&,
                                                                                IndexPath indexPath) {
  // A new cell is built for each request, so no colour, label or checkmark is left over from
  // another row.
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "GradeCell");
  const Grade& grade = *listArray[indexPath.row];
  const bool marked = isMarked(grade);
  auto panel = std::make_shared<View>(Rect{10, 3, 300, 44});
  panel->setBackgroundColor(marked ? Color::rgb255(239, 230, 195) : Color::rgb255(214, 214, 214));
  auto name = std::make_shared<Label>(Rect{15, 7, 240, 30});
  name->text = grade.gradeName;
  name->font = Font::system(17);
  name->textColor = Color::black();
  panel->addSubview(name);
  cell->contentView()->addSubview(panel);
  cell->accessoryType = marked ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::None;
  return cell;
}

void SelectGradeViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // Keeps the controller alive while the callback runs and the navigation stack lets go of it.
  auto keep = shared_from_this();
  const Grade& grade = *listArray[indexPath.row];
  // A grade named "三年级" with the ID "3" is reported as "三年级,3".
  if (callback) callback(grade.gradeName + "," + grade.gradeID);
  baseClickBti();
}

void SelectGradeViewController::baseClickBti() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
