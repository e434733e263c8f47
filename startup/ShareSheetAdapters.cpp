/*
 * Connects the shared sheet view to two screens, the video player and the result screen. Each make
 * builds the adapter, creates the sheet, names the adapter as its delegate and adds the sheet to
 * the screen's view. Calls from the screen then go through the adapter to the sheet, and the
 * user's choices come back through the delegate methods. The adapter holds its sheet strongly and
 * its screen weakly, so it never keeps the screen alive, and choices made after the screen is gone
 * do nothing.
 */
#include "startup/ShareSheetAdapters.h"

#include <vector>

#include "content/CurrentUser.h"
#include "reports/ReportResultViewController.h"
#include "social/InviteLink.h"
#include "social/VBShareView.h"

namespace zorbe {

// --- the video player ---

std::shared_ptr<MoviePlayerShareSheet> MoviePlayerShareAdapter::make(MoviePlayerViewController& player) {
  auto adapter = std::make_shared<MoviePlayerShareAdapter>();
  // The player must already be owned by a shared_ptr, so this cannot run from its constructor.
  adapter->player_ = std::static_pointer_cast<MoviePlayerViewController>(player.shared_from_this());
  adapter->sheet = VBShareView::horizontal();
  adapter->sheet->delegate = std::static_pointer_cast<ShareDelegate>(adapter);
  player.view()->addSubview(adapter->sheet);
  return adapter;
}

void MoviePlayerShareAdapter::show() {
  auto player = player_.lock();
  if (!player) return;
  // Views added to the player after the sheet would otherwise cover it.
  player->view()->bringSubviewToFront(*sheet);
  sheet->showShareView(*player->view());
}

void MoviePlayerShareAdapter::dismiss() { sheet->dissmissShareView(); }

void MoviePlayerShareAdapter::shareWithTitle(const std::string& title, const std::string& content,
                                             const std::string& iconName, const std::string& url,
                                             int platformType) {
  sheet->shareWithTitle(title, content, iconName, url, platformType);
}

void MoviePlayerShareAdapter::shareToMyFriend() {
  if (auto player = player_.lock()) player->shareToMyFriend();
}

void MoviePlayerShareAdapter::shareToNormal(int platformType) {
  if (auto player = player_.lock()) player->shareToNormal(platformType);
}

// --- the result screen ---

namespace {
constexpr const char* kResultShareText = "我在e卓禾，和50万同学一起做题→";
}  // namespace

std::shared_ptr<ShareSheet> ReportResultShareAdapter::make(ReportResultViewController& screen) {
  auto adapter = std::make_shared<ReportResultShareAdapter>();
  adapter->screen_ = std::static_pointer_cast<ReportResultViewController>(screen.shared_from_this());
  adapter->sheet = std::make_shared<VBShareView>(std::vector<std::string>{}, screen.view());
  adapter->sheet->delegate = std::static_pointer_cast<ShareDelegate>(adapter);
  screen.view()->addSubview(adapter->sheet);
  // Hidden only once it is in the view; it stays there until showShareView is called.
  adapter->sheet->dissmissShareView();
  return adapter;
}

void ReportResultShareAdapter::showShareView(platform::View& over) {
  // The sheet can be shown over a view other than its parent, and only the parent can reorder it.
  if (sheet->superview() == &over) over.bringSubviewToFront(*sheet);
  sheet->showShareView(over);
}

void ReportResultShareAdapter::dissmissShareView() { sheet->dissmissShareView(); }

void ReportResultShareAdapter::shareWithTitle(const std::string& title, const std::string& content,
                                              const std::string& iconName, const std::string& url,
                                              int platformType) {
  sheet->shareWithTitle(title, content, iconName, url, platformType);
}

void ReportResultShareAdapter::shareToMyFriend() {
  if (auto screen = screen_.lock()) screen->shareToMyFriend();
}

// Unlike the player's adapter, this one builds the share itself. The screen's text and the user's
// invite link are read at the moment of the choice, so they are current even if they changed after
// make.
void ReportResultShareAdapter::shareToNormal(int platformType) {
  auto screen = screen_.lock();
  if (!screen) return;
  sheet->shareWithTitle(screen->shareResutltReportStr, kResultShareText, "icon",
                        InviteLink::of(currentUserID()), platformType);
}

}  // namespace zorbe
