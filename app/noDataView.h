#pragma once

#include "platform/ui/View.h"

namespace zorbe {

// The empty-state view of the lists: a picture and "暂无数据" on a light grey ground.
class noDataView : public platform::View {
 public:
  explicit noDataView(platform::Rect frame);  // initWithFrame:
  std::string typeName() const override { return "noDataView"; }
};

}  // namespace zorbe
