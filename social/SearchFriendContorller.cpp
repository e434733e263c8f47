/*
 * Looks up users by typed account and sends a friend request to the one tapped. The return key
 * starts textFieldShouldReturn, which runs the request on a background queue, stores the parsed
 * page in `users` on the main queue and calls showResults. That shows an alert or adds a new
 * table, whose rows and taps both index into `users`. A tap passes the row's id to
 * addFriendWithID.
 */
#include "social/SearchFriendContorller.h"

#include "app/PictureAddress.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/AddFriendRequest.h"

namespace zorbe {

using namespace platform;

namespace {
const Color kGreen = Color::rgb255(28, 192, 155);
}

SearchFriendCell::SearchFriendCell() : TableViewCell(TableViewCellStyle::Subtitle, kReuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  addButton = std::make_shared<Button>(Rect{0, 0, 44, 24});
  addButton->setTitle("添加");
  addButton->setTitleColor(kGreen);
  addButton->titleLabel()->font = Font::system(14);
  addButton->layer.cornerRadius = 3;
  addButton->layer.borderWidth = 0.5;
  addButton->layer.borderColor = Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
  // The mark takes no touches: a tap on it is a tap on the row.
  addButton->setUserInteractionEnabled(false);
  accessoryView = addButton;
}

// The cast gives null both when the table has no spare cell and when the spare is of another type;
// either way a new cell is made.
std::shared_ptr<SearchFriendCell> SearchFriendCell::cellWithTableView(TableView& table) {
  if (auto cell = std::dynamic_pointer_cast<SearchFriendCell>(
          table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
    return cell;
  return std::make_shared<SearchFriendCell>();
}

// Sets picture, name and grade on each call, because a reused cell still shows its former user.
void SearchFriendCell::setList(const DataList& user) {
  imageView()->layer.cornerRadius = 3;
  imageView()->layer.masksToBounds = true;
  imageView()->contentMode = ContentMode::Center;
  ImageDownloadCache::shared().setImage(imageView(), pictureAddress(user.picture).value_or(""),
                                        Picture::named("user"));
  textLabel()->text = user.realName;
  detailTextLabel()->text = user.gradeName;
}

void SearchFriendContorller::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::white());
  auto me = std::static_pointer_cast<SearchFriendContorller>(shared_from_this());
  // The button's closure gets the weak pointer: a strong one would let the controller's own view
  // keep the controller alive.
  std::weak_ptr<SearchFriendContorller> weak = me;
  auto header = std::make_shared<View>(Rect{0, 0, screen.width(), 84});
  header->setBackgroundColor(Color::white());
  // The field ends where the cancel button starts: on a 320-point screen it runs from 10 to 256,
  // and the button takes the last 64.
  field_ = std::make_shared<TextField>(Rect{10, 30, screen.width() - 74, 44});
  field_->setIdentifier("searchInputField");
  field_->layer.cornerRadius = 5;
  field_->layer.borderWidth = 1;
  field_->layer.borderColor = Color::rgb255(200, 200, 200);
  field_->placeholder = "请输入要添加好友的e卓禾账号";
  field_->keyboardType = KeyboardType::NumbersAndPunctuation;
  field_->returnKeyType = ReturnKeyType::Search;
  auto icon = std::make_shared<ImageView>(Rect{0, 0, 18, 18});
  icon->setImage(Picture::named("search"));
  field_->leftView = icon;
  field_->delegate = me;
  header->addSubview(field_);
  searchInputField = field_;
  auto cancel = std::make_shared<Button>(Rect{screen.width() - 64, 20, 64, 64});
  cancel->setTitle("取消");
  cancel->setTitleColor(kGreen);
  cancel->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->cancelBtinClick();
      },
      ControlEventTouchUpInside);
  header->addSubview(cancel);
  auto line = std::make_shared<View>(Rect{0, 83.5, screen.width(), 0.5});
  line->setBackgroundColor(Color{0.85, 0.85, 0.85, 1});
  header->addSubview(line);
  view()->addSubview(header);
}

void SearchFriendContorller::viewWillAppear(bool) {
  // The status bar style belongs to the whole application, so it is set each time this
  // white-headed page appears and set to light again in viewWillDisappear.
  Application::shared().statusBarStyle = StatusBarStyle::Default;
}

void SearchFriendContorller::viewDidAppear(bool) {
  if (field_) field_->becomeFirstResponder();
}

void SearchFriendContorller::viewWillDisappear(bool) {
  Application::shared().statusBarStyle = StatusBarStyle::LightContent;
}

void SearchFriendContorller::cancelBtinClick() {
  // The keyboard is put away before the page is popped.
  if (field_) field_->resignFirstResponder();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Starts a search from the return key. An empty text gives an alert and no request; both paths
// return true.
bool SearchFriendContorller::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  const std::string typed = field.text();
  if (typed.empty()) {
    std::make_shared<AlertView>("提示信息", "请输入信息后搜索", "好的")->show();
    return true;
  }
  // Results of the last search go before the new request starts. showResults adds a fresh table
  // each time, so a kept one would stay under it, or stay visible when nothing is found.
  if (auto previous = table.lock()) previous->removeFromSuperview();
  ProgressHUD::showStatus("正在查找...");
  auto request = ServiceRequest(endpoints::user_searchusers)
                     .query("phoneNumber", typed)
                     .query("pageIndex", "1")
                     .query("pageSize", "100");
  std::weak_ptr<SearchFriendContorller> weak =
      std::static_pointer_cast<SearchFriendContorller>(shared_from_this());
  // runSynchronous blocks its thread until the reply is in, so it runs on a global queue; views
  // and `users` are touched back on the main queue. The request is captured by value, as this
  // method returns long before the work is done.
  dispatchGlobal(QueuePriority::Default, [request, weak] {
    const ServiceOutcome outcome = request.runSynchronous();
    // A reply that is no JSON object parses to a page with count 0, so it ends in the same alert
    // as a search without matches.
    ReturnUsers found = ReturnUsers::modelObjectWithDictionary(outcome.json);
    dispatchMain([weak, found = std::move(found)] {
      // The progress display is shared, not part of this page, so it is dismissed before the check
      // whether the page still exists.
      ProgressHUD::dismiss();
      auto self = weak.lock();
      if (!self) return;
      // Has to precede showResults, which reads the count, and the table, which reads the rows.
      self->users = found;
      self->showResults();
    });
  });
  return true;
}

void SearchFriendContorller::showResults() {
  // The service's own count decides between alert and table, while the rows come from the list
  // itself.
  if (users.count == 0) {
    std::make_shared<AlertView>("提示", "很抱歉，未能找到相关信息！请确保您正确输入了孩子的e卓禾账号后重试。",
                                "好的")
        ->show();
    return;
  }
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<SearchFriendContorller>(shared_from_this());
  // Starts 4 points below the 84-point header and reaches the screen's bottom: 480 points high on
  // a 568-point screen.
  auto list = std::make_shared<TableView>(Rect{0, 88, screen.width(), screen.height() - 88});
  list->rowHeight = 44;
  list->setTableFooterView(std::make_shared<View>(Rect{}));
  list->dataSource = me;
  list->setDelegate(me);
  view()->addSubview(list);
  table = list;
}

void SearchFriendContorller::addFriendWithID(long long friendID) {
  AddFriendRequest::send(std::to_string(friendID));
}

long SearchFriendContorller::numberOfRowsInSection(TableView&, long) {
  // users() gives an empty vector when there is no list, so this is 0 before the first search.
  return static_cast<long>(users.users().size());
}

std::shared_ptr<TableViewCell> SearchFriendContorller::cellForRowAtIndexPath(TableView& list,
                                                                             IndexPath indexPath) {
  // The row must lie below the count given by numberOfRowsInSection; it is used as an index
  // directly.
  auto cell = SearchFriendCell::cellWithTableView(list);
  cell->setList(users.users()[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

void SearchFriendContorller::didSelectRowAtIndexPath(TableView& list, IndexPath indexPath) {
  list.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(users.users().size())) return;
  // The id travels as double, text, integer: 1024.0 becomes "1024", then 1024. stoll cannot
  // overflow here, because idText turns a value outside 64 bits into "0".
  addFriendWithID(std::stoll(users.users()[static_cast<std::size_t>(indexPath.row)].idText()));
}

}  // namespace zorbe
