#pragma once

#include <memory>
#include <string>

#include "answering/MoviePlayerViewController.h"
#include "app/ShareSheet.h"

namespace zorbe {

class ReportResultViewController;
class VBShareView;

// The video player's landscape share sheet: the friends' sheet (VBShareView::horizontal) over the
// player's view, with this adapter as its delegate answering the choices for the player. The
// player does not hear the sheet being hidden.
class MoviePlayerShareAdapter : public MoviePlayerShareSheet, public ShareDelegate {
 public:
  // The sheet of a player whose view is loading (MoviePlayerViewController::shareSheetFactory).
  static std::shared_ptr<MoviePlayerShareSheet> make(MoviePlayerViewController& player);

  void show() override;
  void dismiss() override;
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& iconName,
                      const std::string& url, int platformType) override;

  bool answers(ShareOperation operation) const override { return operation != ShareOperation::ShareCancel; }
  void shareToMyFriend() override;
  void shareToNormal(int platformType) override;

  std::shared_ptr<VBShareView> sheet;

 private:
  std::weak_ptr<MoviePlayerViewController> player_;
};

// The result screen's share sheet: the friends' portrait sheet over the screen's view, with this
// adapter as its delegate. A platform shares the screen's result text with the pupil's invite link;
// "我的好友" takes the screen's friend share. The screen does not hear the sheet being hidden.
class ReportResultShareAdapter : public ShareSheet, public ShareDelegate {
 public:
  // The sheet of a result screen whose view is loading (ReportResultViewController::shareSheetFactory):
  // placed over the view and hidden.
  static std::shared_ptr<ShareSheet> make(ReportResultViewController& screen);

  void showShareView(platform::View& over) override;
  void dissmissShareView() override;
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& iconName,
                      const std::string& url, int platformType) override;

  bool answers(ShareOperation operation) const override { return operation != ShareOperation::ShareCancel; }
  void shareToMyFriend() override;
  void shareToNormal(int platformType) override;

  std::shared_ptr<VBShareView> sheet;

 private:
  std::weak_ptr<ReportResultViewController> screen_;
};

}  // namespace zorbe
