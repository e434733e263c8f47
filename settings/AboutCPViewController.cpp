/*
 * Builds two screens: a fixed two-row table with a hotline footer, and a read-only text page
 * pushed from its first row. The second row replaces the window's root controller with the user
 * guide instead of pushing it. The call button leads through an action sheet, whose answer comes
 * back to the controller as the sheet's delegate, and only then is a telephone address opened.
 * Button handlers hold their controller weakly, and both screens report their appearing and
 * disappearing to the page log under their own page name.
 */
#include "settings/AboutCPViewController.h"

#include "app/AppSettings.h"
#include "app/ApplicationFont.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/UserGuideViewController.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

// Builds the title bar shared by both screens. The bar keeps the back callback for as long as its
// button lives, so callers pass one that captures their controller weakly.
std::shared_ptr<NavHeaderView> header(const std::string& title, std::function<void()> back) {
  auto bar = std::make_shared<NavHeaderView>();
  bar->titleLabel->text = title;
  bar->leftButton->setBackgroundImage(Picture::named("back_n"));
  bar->leftButton->addTarget([back = std::move(back)](Control&) { back(); }, ControlEventTouchUpInside);
  bar->rightButon->setHidden(true);
  return bar;
}

// Gives the main window the full screen bounds again; does nothing while there is no window. It
// runs before the call sheet opens and again when the sheet is cancelled.
void resetWindowFrame() {
  if (auto window = MainWindow::window()) window->setFrame(Screen::mainScreen().bounds());
}

}  // namespace

void AboutCPViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Compares whole model names, so a model that is not listed, even an empty one, counts as able to
// call.
bool AboutCPViewController::canPlaceCalls(const std::string& model) {
  return model != "iPod touch" && model != "iPad" && model != "iPhone Simulator";
}

void AboutCPViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  auto self = std::static_pointer_cast<AboutCPViewController>(shared_from_this());
  // The view tree owns the buttons and the controller owns the view, so a strong capture in a
  // handler would keep the controller alive in a cycle.
  std::weak_ptr<AboutCPViewController> weak = self;
  // Has to be set before the footer is built, because the hotline label copies it; callOutNumber
  // later offers the same text.
  poneNumber = AppSettings::shared().hotlineDisplay();
  view()->setBackgroundColor(Color::white());
  view()->addSubview(header("关于", [weak] {
    if (auto me = weak.lock()) me->backVC();
  }));

  tableView =
      std::make_shared<TableView>(Rect{0, 84, screen.width(), screen.height() - 64}, TableViewStyle::Grouped);
  tableView->scrollEnabled = false;
  tableView->dataSource = self;
  tableView->setDelegate(self);
  auto band = std::make_shared<View>(Rect{0, 0, screen.width(), 120});
  band->setBackgroundColor(Color::rgb255(242, 242, 242));
  auto icon = std::make_shared<ImageView>(Rect{108, 0, 92, 92});
  icon->setImage(Picture::named("evembo-1024.png"));
  band->addSubview(icon);
  tableView->setTableHeaderView(band);

  auto footer = std::make_shared<View>(Rect{0, 0, screen.width(), 140});
  auto hotline = std::make_shared<Label>(Rect{0, 20, screen.width() - 40, 30});
  hotline->font = applicationFont(18);
  hotline->textAlignment = TextAlignment::Center;
  hotline->setBackgroundColor(Color::clear());
  hotline->text = "卓禾服务热线 ： " + poneNumber;
  footer->addSubview(hotline);
  // The label ends at the screen width less 40 and the button starts 5 before that: on a screen
  // 320 wide it spans x from 275 to 295.
  auto call = std::make_shared<Button>(Rect{hotline->frame().maxX() - 5, 25, 20, 20});
  call->setIdentifier("callOutNumber");
  call->setImage(Picture::named("tel24.png"));
  call->setImage(Picture::named("tel32.png"), ControlStateHighlighted);
  call->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->callOutNumber();
      },
      ControlEventTouchUpInside);
  footer->addSubview(call);
  // The hotline label ends at y 50, so this one runs from 60 to 90 within the footer's 140.
  auto company = std::make_shared<Label>(Rect{18, hotline->frame().maxY() + 10, screen.width() - 40, 30});
  company->font = applicationFont(18);
  company->textAlignment = TextAlignment::Center;
  company->text = AppSettings::shared().companyName();
  footer->addSubview(company);
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);
  tableView->reloadData();
}

void AboutCPViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void AboutCPViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Makes a new cell on each call instead of reusing one. Row 0 is the introduction and the other
// row the guide; didSelectRowAtIndexPath relies on the same order, so change both together.
std::shared_ptr<TableViewCell> AboutCPViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>();
  auto selected = std::make_shared<View>();
  selected->setBackgroundColor(Color::rgb255(255, 251, 234));
  cell->setSelectedBackgroundView(selected);
  auto label = std::make_shared<Label>(Rect{10, 7, 150, 30});
  label->font = applicationFont(18);
  label->text = indexPath.row == 0 ? "关于e卓禾" : "功能介绍";
  cell->contentView()->addSubview(label);
  return cell;
}

void AboutCPViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  // Clears the highlight first, so the row is not still marked when the user comes back from the
  // pushed page.
  table.deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row == 0) {
    if (auto nav = navigationController())
      nav->pushViewController(std::make_shared<AboutQozViewController>(), true);
    return;
  }
  // The guide takes the whole window; its end puts the main tab bar back, stacks as they were.
  MainWindow::setRootViewController(std::make_shared<UserGuideViewController>());
}

void AboutCPViewController::callOutNumber() {
  // Without a hotline number there is nothing to offer, so no sheet appears.
  if (poneNumber.empty()) return;
  resetWindowFrame();
  auto self = std::static_pointer_cast<AboutCPViewController>(shared_from_this());
  auto sheet =
      std::make_shared<ActionSheet>("拨打电话", self, "取消", "", std::vector<std::string>{poneNumber});
  sheet->showInView(*view());
}

// Handles the answer to the sheet from callOutNumber. The cancel index is tested first; of the
// others only 0, the single number offered, goes on to the call.
void AboutCPViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) {
  if (index == sheet.cancelButtonIndex) {
    resetWindowFrame();
    return;
  }
  if (index != 0) return;
  // The device is checked only after the number is chosen, so the sheet also opens on an iPad and
  // the refusal comes as an alert.
  if (!canPlaceCalls(Device::currentDevice().model)) {
    std::make_shared<AlertView>("提示", "您的设备不能打电话", "好的,知道了")->show();
    return;
  }
  // Dials the digits from the settings, not poneNumber, which holds the form meant for display.
  Application::shared().openURL("tel://" + AppSettings::shared().hotlineDigits());
}

void AboutCPViewController::versionCheckFinished(const ordered_json& reply) {
  const std::string version = text::valueText(reply, "VersionNumber");
  // The versions are compared as text, not by order: "2.1" and "2.1.0" count as different and lead
  // to the update alert.
  if (version == AppSettings::shared().bundleVersion()) {
    std::make_shared<AlertView>("更新", "您已经是最新版本，无需更新。", "确定")->show();
    return;
  }
  auto alert = std::make_shared<AlertView>("有新的版本更新 v" + version,
                                           " \n " + text::valueText(reply, "UpdateDetails"), "关闭",
                                           std::vector<std::string>{"更新"});
  // Copied into the click handler by value, because the reply is only a reference and may be gone
  // when the user taps.
  const std::string address = text::valueText(reply, "UpdateURL");
  alert->onClick = [address](AlertView& shown, long index) {
    if (index == shown.firstOtherButtonIndex()) Application::shared().openURL(address);
  };
  alert->show();
}

const char* AboutQozViewController::introduction() {
  return "e卓禾是卓禾教育为中小学生打造的练习应用。它按你的年级和科目准备试卷与练习，"
         "记下你做过的每一道题，把做错的题收进错题本，每周五汇总全国同学做错较多的题推荐给你。"
         "如果你是卓禾的学员，还可以在这里完成老师布置的作业、查看课表并扫码确认上课。";
}

void AboutQozViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  std::weak_ptr<AboutQozViewController> weak =
      std::static_pointer_cast<AboutQozViewController>(shared_from_this());
  view()->setBackgroundColor(Color::white());
  auto text = std::make_shared<TextView>(Rect{10, 74, screen.width() - 20, screen.height() - 84});
  text->editable = false;
  text->font = applicationFont(14);
  text->setText(introduction());
  view()->addSubview(text);
  // This member is a weak pointer, so the text view lives through its parent view and not through
  // the controller.
  infoTextView = text;
  view()->addSubview(header("关于e卓禾", [weak] {
    if (auto me = weak.lock()) me->back();
  }));
}

void AboutQozViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void AboutQozViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void AboutQozViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
