#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/View.h"

namespace zorbe {

class AlertMsgView;

class AlertMsgViewDelegate {
 public:
  virtual ~AlertMsgViewDelegate() = default;
  virtual void alerMsgViewSureBtnDidClick(AlertMsgView& panel) = 0;
};

// The lesson-confirmation panel over the timetable: a found lesson (its "IsCheck" text "1") shows
// subject, date, time and teacher with "确认上课"; anything else "信息验证失败!" with the reply's
// "Msg" and "确定". The panel keeps the code its lookup sent, so each panel confirms its own lesson.
class AlertMsgView : public platform::View {
 public:
  AlertMsgView(const nlohmann::ordered_json& content, std::string code);
  std::string typeName() const override { return "AlertMsgView"; }

  std::weak_ptr<AlertMsgViewDelegate> delegate;
  bool isNeedCallDelegate() const { return needCallDelegate_; }
  const std::string& code() const { return code_; }

  // The texts of the rows of a found lesson: date "yyyy-MM-dd" and time "HH:mm~HH:mm" of the
  // reply's server times (in the device's time zone).
  static std::string dateText(const nlohmann::ordered_json& content);
  static std::string timeText(const nlohmann::ordered_json& content);

  void sureBtnClick();
  void cancelBtnClick();

 private:
  bool needCallDelegate_ = false;
  std::string code_;
};

}  // namespace zorbe
