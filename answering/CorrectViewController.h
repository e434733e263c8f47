#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;

// Where the error-report form hands the ticked reasons ("0,2,4,": row numbers each followed by a
// comma) and the remark.
class CorrectViewDlegate {
 public:
  virtual ~CorrectViewDlegate() = default;
  virtual void storeBtnClickedWithchosenResult(const std::string&, const std::string&) {}
};

// The error-report form "我要纠错", presented modally by the answering screen: five reasons to tick,
// a remark and "提交", which is enabled once a reason was ticked or the remark touched. A table
// view controller: its view is the table, with the header bar as the table's header and the
// remark and the button in its footer. Portrait only.
class CorrectViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::TextViewDelegate {
 public:
  static constexpr int kReasonCount = 5;
  static constexpr long kFirstRowTag = 1000;
  static constexpr const char* kPlaceholder = "请输入备注";
  static const std::array<const char*, kReasonCount>& reasons();

  CorrectViewController();
  ~CorrectViewController() override;
  std::string typeName() const override { return "CorrectViewController"; }

  std::weak_ptr<CorrectViewDlegate> delegate;
  std::shared_ptr<NavHeaderView> navView;
  std::weak_ptr<platform::TextView> textView;
  std::weak_ptr<platform::Button> storeBtn;
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

  void loadView() override;
  void viewDidLoad() override;
  void setNavView();
  // Hands the ticked reasons and the remark to the delegate, then closes.
  void storeBtnClick();
  void cancel();
  void keyboardWillChangeFrame(const platform::Notification& notification);

  long numberOfRowsInSection(platform::TableView&, long) override { return kReasonCount; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;
  bool textViewShouldBeginEditing(platform::TextView& textView) override;

 private:
  std::shared_ptr<platform::TableView> tableView_;
  // The ticked rows, kept by the form so that a row laid out again shows its own state.
  std::array<bool, kReasonCount> chosen_{};
};

}  // namespace zorbe
