#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

struct ServiceOutcome;

// The older feedback screen, which nothing opens: the same request as the feedback screen, with
// the text trimmed first, the standard dialog for its outcomes and an action sheet that clears
// the text.
class IdearViewController : public platform::ViewController,
                            public platform::HttpRequestDelegate,
                            public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kPageName = "意见反馈页面";
  std::string typeName() const override { return "IdearViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void commit();
  void back();
  // The sheet with "清除文字" and "取消".
  void showClearSheet();

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  std::weak_ptr<platform::TextView> suggestView;

 private:
  void replied(const ServiceOutcome& outcome);
};

}  // namespace zorbe
