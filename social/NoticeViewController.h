#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The page of a local notice: its title and its text under the header "通知". Title and text may
// be given before or after the view loads; the screen shows what it holds.
class NoticeViewController : public platform::ViewController {
 public:
  std::string typeName() const override { return "NoticeViewController"; }

  void setTitle(const std::string& value);
  const std::string& getTitle() const { return title; }
  void setDetail(const std::string& value);
  const std::string& detail() const { return detail_; }

  void viewDidLoad() override;
  void backVC();

  std::weak_ptr<platform::Label> titleLabel;
  std::weak_ptr<platform::TextView> textView;

 private:
  void refresh();
  std::string detail_;
};

}  // namespace zorbe
