#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;

// The study report of one finished paper ("学习报告"): the pupil's percentile rank on it with a
// verdict, and the paper's outlines mastered well (over 50) and weakly (50 or less) as small rings.
// The opener sets the paper's id; both figures are asked for in the background each time the screen
// opens, nothing is kept. Main thread only.
class StudyReportViewController : public platform::ViewController {
 public:
  std::string typeName() const override { return "StudyReportViewController"; }

  std::string paperID;
  nlohmann::ordered_json prDic = nlohmann::ordered_json::object();
  std::vector<nlohmann::ordered_json> goodPrArray, poorPrArray;
  std::weak_ptr<NavHeaderView> nav;

  // The verdict on a percentile rank.
  static std::string verdictOf(long long currentpr);
  // The outline items of a reply text: every item of an array of objects in order; none otherwise.
  static std::vector<nlohmann::ordered_json> outlinesOf(const nlohmann::ordered_json& reply);

  void viewDidLoad() override;
  void popViewController();
  void builtUI();
};

}  // namespace zorbe
