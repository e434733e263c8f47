#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

namespace zorbe::platform {

// A pull-to-refresh header above a scroll view's content. A person's pull past the threshold (the
// header's height) or `beginRefreshing` starts refreshing and sends the action once; the header
// then shows above the content and stays refreshing, whatever else is pulled or begun, until
// `endRefreshing`.
class RefreshHeader : public View {
 public:
  static constexpr double kHeight = 54;
  static constexpr const char* kIdleText = "下拉可以刷新";
  static constexpr const char* kRefreshingText = "正在刷新数据中...";

  // Puts a header on the scroll view (which keeps it) with the action it sends.
  static std::shared_ptr<RefreshHeader> attach(ScrollView& scrollView, std::function<void()> action);
  explicit RefreshHeader(std::function<void()> action);
  std::string typeName() const override { return "RefreshHeader"; }

  bool isRefreshing() const { return refreshing_; }
  void beginRefreshing();
  void endRefreshing();
  // The scroll view was pulled down `distance` points past the top of its content.
  void pulledBy(double distance);

  std::string displayText() const override { return refreshing_ ? kRefreshingText : kIdleText; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  ScrollView* scrollView() const;
  std::function<void()> action_;
  bool refreshing_ = false;
};

using RefreshHeaderPtr = std::shared_ptr<RefreshHeader>;

}  // namespace zorbe::platform
