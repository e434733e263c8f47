#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

namespace zorbe {

namespace platform {
class HttpRequest;
}

// The loading overlay shown while papers and questions download: a dimmed backdrop, a panel with
// an animated picture, "数据加载中,请稍候..." and the download's progress bar.
class BookView : public platform::View {
 public:
  explicit BookView(platform::Rect frame);  // initWithFrame:
  std::string typeName() const override { return "BookView"; }

  std::shared_ptr<platform::ProgressView> processPaper;
  long long responselength() const { return responselength_; }
  void setResponselength(long long length) { responselength_ = length; }

  // One received chunk of the download: the bar shows the bytes so far over the reply's
  // "Content-Length". A reply without a usable length leaves the bar where it is.
  void setProcessRequest(const platform::HttpRequest& request, std::string_view data);

 private:
  long long responselength_ = 0;
};

}  // namespace zorbe
