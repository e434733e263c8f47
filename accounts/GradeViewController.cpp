/*
 * Lists the grades and reports the chosen one. The constructor loads the grades and renames some
 * of them for users with grade type 1; the table then reads its row count, its texts and the
 * reported grade from that same list, so row numbers and list positions must stay in step. A tap
 * informs the delegate, which is held weakly and must be kept alive elsewhere, and then closes the
 * screen.
 */
#include "accounts/GradeViewController.h"

#include "app/ApplicationFont.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "修改年级页面";
}

std::optional<std::string> GradeViewController::fiveFourGradeName(const std::string& gradeID) {
  static const char* names[] = {"初中一年级", "初中二年级", "初中三年级", "初中四年级"};
  const long long id = text::integerValue(gradeID);
  // Keeps the index within the four names: id 7 gives names[1], while 5 and 10 give nullopt.
  if (id < 6 || id > 9) return std::nullopt;
  return names[id - 6];
}

GradeViewController::GradeViewController() {
  gradeAll = Grade::GetAllGradeInSql();
  auto user = Single::sharedSingle().userInfo();
  if (user && text::intValue(user->gradeType) == 1) {
    for (auto& grade : gradeAll) {
      // The name is changed in the Grade object itself, so the table and the delegate both get it.
      // Grades outside 6 to 9 keep their stored names.
      if (auto name = fiveFourGradeName(grade->gradeID)) grade->gradeName = *name;
    }
  }
}

void GradeViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "选择年级";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  // The button belongs to this screen's view, so its callback must not own the screen.
  std::weak_ptr<GradeViewController> weak = std::static_pointer_cast<GradeViewController>(shared_from_this());
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  const Rect screen = Screen::mainScreen().bounds();
  // Leaves 64 points for the header: a screen 568 high gives a table of 504.
  tableView = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  tableView->setBackgroundColor(Color::white());
  tableView->dataSource = std::static_pointer_cast<GradeViewController>(shared_from_this());
  tableView->setDelegate(std::static_pointer_cast<GradeViewController>(shared_from_this()));
  view()->addSubview(tableView);
  // Added after the table, so the header lies above it where they overlap.
  view()->addSubview(header);
}

void GradeViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void GradeViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

std::shared_ptr<TableViewCell> GradeViewController::cellForRowAtIndexPath(TableView& table,
                                                                          IndexPath indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
  // Not range-checked; the row is valid because the row count is the size of `gradeAll`, which
  // must not change without a reload of the table.
  const Grade& grade = *gradeAll[indexPath.row];
  cell->textLabel()->text = grade.gradeName;
  cell->textLabel()->font = applicationFont(16);
  auto user = Single::sharedSingle().userInfo();
  // Set in both cases, since a reused cell may still carry the check mark of another row.
  cell->accessoryType = user && user->gradeID == grade.gradeID ? TableViewCellAccessory::Checkmark
                                                               : TableViewCellAccessory::None;
  return cell;
}

void GradeViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // Keeps this screen alive to the end of the method, as the delegate call or the pop may release
  // the last other reference to it.
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->changeGrade(*gradeAll[indexPath.row]);
  backVC();
}

void GradeViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
