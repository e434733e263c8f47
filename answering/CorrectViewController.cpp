/*
 * Collects a report on a faulty question: taps flip entries in chosen_, the text view holds the
 * remark, and storeBtnClick turns both into strings for the delegate before closing. loadView has
 * to run first, because viewDidLoad hangs the header, the footer and the delegates on the table it
 * creates. chosen_ is the record of what is ticked, and cells are just painted from it. The
 * handlers registered here hold the form weakly, so neither a button nor the notification center
 * keeps it alive.
 */
#include "answering/CorrectViewController.h"

#include "answering/CorrectViewCell.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {
const Color kBackground = Color::rgb255(241, 241, 241);
}

// An entry's position is both its table row and the number storeBtnClick sends, so reordering or
// inserting texts changes the meaning of the numbers handed to the delegate.
const std::array<const char*, CorrectViewController::kReasonCount>& CorrectViewController::reasons() {
  static const std::array<const char*, kReasonCount> texts{
      "解析不全或不详", "知识点标注错误或不全", "题目或答案中存在错误", "试题所用图表缺失", "其他"};
  return texts;
}

CorrectViewController::CorrectViewController() { title = "我要纠错"; }

// The keyboard observer is registered under the raw this pointer, so it has to be withdrawn before
// the object is gone.
CorrectViewController::~CorrectViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void CorrectViewController::loadView() {
  tableView_ = std::make_shared<platform::TableView>(platform::Screen::mainScreen().bounds(),
                                                     platform::TableViewStyle::Plain);
  setView(tableView_);
}

void CorrectViewController::setNavView() {
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "我要纠错";
  navView->leftButton->setBackgroundImage(platform::Picture::named("back_n"));
  // The form owns the header and the header its button, so a strong capture in the button's
  // handler would close a cycle and the form would not be freed.
  std::weak_ptr<CorrectViewController> weak =
      std::static_pointer_cast<CorrectViewController>(shared_from_this());
  navView->leftButton->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->cancel();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(navView);
}

void CorrectViewController::viewDidLoad() {
  setNavView();
  auto self = std::static_pointer_cast<CorrectViewController>(shared_from_this());
  // These pointers share the form's own reference count and point at the matching base class;
  // building a shared_ptr from this alone would start a second count and end in a double delete.
  tableView_->dataSource = std::shared_ptr<platform::TableViewDataSource>(self, this);
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  tableView_->setBackgroundColor(kBackground);
  navView->setBackgroundColor(kBackground);
  auto header = navView;
  header->setFrame({0, 0, tableView_->frame().width(), 66});
  tableView_->setTableHeaderView(header);

  auto footer = std::make_shared<platform::View>(Rect{0, 0, tableView_->frame().width(), 200});
  footer->setBackgroundColor(Color::clear());
  auto remark = std::make_shared<platform::TextView>(Rect{10, 20, 300, 100});
  remark->font = platform::Font::system(16);
  // The placeholder is ordinary text in the view, which is why both editing and submitting compare
  // the text with kPlaceholder.
  remark->setText(kPlaceholder);
  remark->textColor = Color{0.5, 0.5, 0.5, 1};
  remark->delegate = std::shared_ptr<platform::TextViewDelegate>(self, this);
  footer->addSubview(remark);
  auto button = std::make_shared<platform::Button>(Rect{10, 140, 300, 50});
  button->setTitle("提交");
  button->setBackgroundImage(platform::Picture::named("btn_yl_n"), platform::ControlStateNormal);
  button->setBackgroundImage(platform::Picture::named("btn_yl_disabled"), platform::ControlStateDisabled);
  button->setEnabled(false);
  std::weak_ptr<CorrectViewController> weak = self;
  button->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->storeBtnClick();
      },
      platform::ControlEventTouchUpInside);
  footer->addSubview(button);
  tableView_->setTableFooterView(footer);
  // The footer owns the text view and the button. The form keeps weak references, so later code
  // has to lock them and cope with null.
  textView = remark;
  storeBtn = button;

  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardWillChangeFrameNotification, nullptr,
      [weak](const platform::Notification& notification) {
        if (auto me = weak.lock()) me->keyboardWillChangeFrame(notification);
      });
}

std::shared_ptr<platform::TableViewCell> CorrectViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  auto cell = CorrectViewCell::cellWithTableView(table);
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  // A negative row turns into a huge unsigned value, so the single upper-bound checks below cover
  // it too.
  const auto row = static_cast<std::size_t>(path.row);
  cell->titleLable->text = row < reasons().size() ? reasons()[row] : "";
  // Row 2, for example, gets tag 1002.
  cell->tag = kFirstRowTag + path.row;
  cell->choose = row < chosen_.size() && chosen_[row];
  cell->setNeedsLayout();
  return cell;
}

void CorrectViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= chosen_.size()) return;
  chosen_[row] = !chosen_[row];
  // The table may give no cell for the row. The tick is already stored in chosen_, and
  // cellForRowAtIndexPath paints it when the row is next built.
  if (auto cell = std::dynamic_pointer_cast<CorrectViewCell>(table.cellForRowAtIndexPath(path))) {
    cell->choose = chosen_[row];
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
  }
  // Ticking enables the button; unticking never disables it again.
  if (chosen_[row]) {
    if (auto button = storeBtn.lock()) button->setEnabled(true);
  }
}

void CorrectViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
  if (auto remark = textView.lock()) remark->resignFirstResponder();
}

bool CorrectViewController::textViewShouldBeginEditing(platform::TextView& remark) {
  // Clears the text just while it is still the placeholder, so a remark typed earlier survives a
  // second visit to the field.
  if (remark.text() == kPlaceholder) remark.setText("");
  remark.textColor = Color::black();
  if (auto button = storeBtn.lock()) button->setEnabled(true);
  return true;
}

void CorrectViewController::storeBtnClick() {
  std::string chosen;
  // Walks the rows in ascending order, so the order of tapping does not matter: ticking 3 and then
  // 1 gives "1,3,". With no ticks the string is empty.
  for (int row = 0; row < kReasonCount; ++row) {
    if (chosen_[static_cast<std::size_t>(row)]) chosen += std::to_string(row) + ",";
  }
  std::string remark;
  if (auto field = textView.lock()) remark = field->text();
  // An untouched field still holds the placeholder, which must reach the delegate as an empty
  // remark.
  if (remark == kPlaceholder) remark.clear();
  if (auto listener = delegate.lock()) listener->storeBtnClickedWithchosenResult(chosen, remark);
  cancel();
}

void CorrectViewController::cancel() { dismissViewControllerAnimated(true); }

void CorrectViewController::keyboardWillChangeFrame(const platform::Notification& notification) {
  if (auto window = MainWindow::window()) window->setBackgroundColor(kBackground);
  const auto* end = notification.get<Rect>(platform::kKeyboardFrameEndUserInfoKey);
  const auto* duration = notification.get<double>(platform::kKeyboardAnimationDurationUserInfoKey);
  if (!end) return;
  // Distance from the view's bottom edge to the keyboard's top. With a view 568 high and a
  // keyboard ending at y 352 it is -216, which lifts the form; a keyboard that ends at 568 gives 0
  // and puts it back.
  const double offset = end->y() - view()->frame().height();
  auto moved = view();
  // The translation replaces the previous one instead of adding to it, so repeated keyboard
  // changes do not pile up. Without a duration in the notification, 0.25 seconds is used.
  platform::View::animate(duration ? *duration : 0.25, [moved, offset] {
    moved->setTransform(platform::AffineTransform::translation(0, offset));
  });
}

}  // namespace zorbe
