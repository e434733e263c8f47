/*
 * Supplies the shared parts of a user's details page: header, loading, table, cells and footer
 * buttons. A page first calls addHeader, then fetch, stores the reply in responseDic and calls
 * addTable; the table then asks for cells, which take their texts from responseDic through
 * shownText. The static helpers keep no page state, so whoever passes a callback must see to the
 * page's lifetime.
 */
#include "social/UserDetailsPage.h"

#include "app/ApplicationFont.h"
#include "app/PictureAddress.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

std::string UserDetailsPage::shownText(const ordered_json& reply, const char* key, bool isPlace) {
  if (!reply.is_object()) return {};
  auto it = reply.find(key);
  if (it == reply.end()) return {};
  // Null is handled before the conversions below, so valueText is not asked to render it. The
  // place text replaces an explicit null only: a reply without the key shows nothing, even for a
  // place.
  if (it->is_null()) return isPlace ? "来自火星 " : "";
  // A list or an object in a member of a text or a number is no value to show.
  if (it->is_structured()) return {};
  return it->is_string() ? it->get<std::string>() : text::valueText(*it);
}

// The panel's 75 points match the row height of section 0. The 59-point avatar at 8 leaves 8
// points above and below it.
std::shared_ptr<View> UserDetailsPage::personPanel(const ordered_json& reply) {
  const double width = Screen::mainScreen().bounds().width();
  auto panel = std::make_shared<View>(Rect{0, 0, width, 75});
  panel->setBackgroundColor(Color::clear());
  auto avatar = std::make_shared<ImageView>(Rect{10, 8, 59, 59});
  ImageDownloadCache::shared().setImage(avatar, pictureAddress(shownText(reply, "Picture")).value_or(""),
                                        Picture::named("user"));
  panel->addSubview(avatar);
  auto name = std::make_shared<Label>(Rect{82, 0, width - 82, 44});
  name->text = shownText(reply, "RealName");
  name->font = applicationFont(17);
  name->textColor = Color{0.2, 0.2, 0.2, 1};
  name->setBackgroundColor(Color::clear());
  panel->addSubview(name);
  // This frame starts at 30 while the name's runs to 44, so the two overlap by 14 points; clear
  // backgrounds keep the later label from covering the name.
  auto place = std::make_shared<Label>(Rect{82, 30, width - 82, 44});
  place->text = shownText(reply, "LocationName", true);
  place->font = applicationFont(15);
  place->textColor = Color{0.6, 0.6, 0.6, 1};
  place->setBackgroundColor(Color::clear());
  panel->addSubview(place);
  return panel;
}

// The button keeps `back` for as long as it lives, so `back` should hold its page weakly. The root
// view keeps the header, which is why callers can store the result in a weak pointer.
std::shared_ptr<NavHeaderView> UserDetailsPage::addHeader(View& root, std::function<void()> back) {
  root.setBackgroundColor(Color{0.929, 0.929, 0.929, 1});
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "详细资料";
  header->titleLabel->setBackgroundColor(Color::clear());
  header->titleLabel->adjustsFontSizeToFitWidth = true;
  // Changes the typeface but keeps the size the label already had.
  header->titleLabel->font = applicationFont(header->titleLabel->font.size);
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget([back = std::move(back)](Control&) { back(); }, ControlEventTouchUpInside);
  root.addSubview(header);
  return header;
}

// Calls `done` whatever the reply was, so a page can build its table there without a separate
// error path. The caller's thread is not blocked.
void UserDetailsPage::fetch(const std::string& id, std::function<void(ordered_json)> done) {
  auto request = ServiceRequest(endpoints::report_getuserdoquestioninfo).pathId(id);
  dispatchGlobal(QueuePriority::Default, [request, done = std::move(done)] {
    const ServiceOutcome outcome = request.runSynchronous();
    // Failures and replies of another kind become an empty object, which shownText reads as blank
    // fields.
    ordered_json reply = outcome.json.is_object() ? outcome.json : ordered_json::object();
    dispatchMain([done, reply] { done(reply); });
  });
}

std::shared_ptr<TableView> UserDetailsPage::addTable(View& root,
                                                     const std::shared_ptr<TableViewDataSource>& source,
                                                     const std::shared_ptr<TableViewDelegate>& delegate,
                                                     const std::weak_ptr<NavHeaderView>& header) {
  const Rect screen = Screen::mainScreen().bounds();
  auto list =
      std::make_shared<TableView>(Rect{0, 60, screen.width(), screen.height() - 60}, TableViewStyle::Grouped);
  list->dataSource = source;
  list->setDelegate(delegate);
  root.addSubview(list);
  // The table was added after the header and would lie over it, so the header is raised again. An
  // expired header is simply skipped.
  if (auto shown = header.lock()) root.bringSubviewToFront(*shown);
  return list;
}

// Makes a new cell on each call rather than taking a used one, so a cell gets one person panel and
// panels do not pile up in it. The values are those in responseDic at the time of the call; a
// later reply needs the cells to be asked for again.
std::shared_ptr<TableViewCell> UserDetailsPage::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, cellPrefix_ + "Person");
    cell->contentView()->addSubview(personPanel(responseDic));
    return cell;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, cellPrefix_ + "Figures");
  cell->textLabel()->text = "累计做题量";
  cell->textLabel()->font = applicationFont(18);
  cell->detailTextLabel()->text = shownText(responseDic, "QuestionCount");
  cell->detailTextLabel()->font = applicationFont(18);
  return cell;
}

// The width comes from the footer's bounds, so the footer needs its frame first: 320 points give a
// button of 300 with 10 on each side. The button is already added on return and still has no
// action.
std::shared_ptr<Button> UserDetailsPage::addFooterButton(View& footer, double y, const std::string& title) {
  auto button = std::make_shared<Button>(Rect{10, y, footer.bounds().width() - 20, 40});
  button->setBackgroundColor(Color::white());
  button->setTitle(title);
  button->setTitleColor(Color{0.2, 0.2, 0.2, 1});
  button->titleLabel()->font = applicationFont(18);
  button->layer.borderWidth = 0.5;
  button->layer.borderColor = Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
  button->layer.cornerRadius = 5;
  footer.addSubview(button);
  return button;
}

}  // namespace zorbe
