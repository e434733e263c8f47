#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/NavHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace zorbe {

// The details page "详细资料" of a user that the friend's details and a request's details show:
// the header, a grouped table of the person's panel and the question count from
// "/report/getuserdoquestioninfo/{id}", and a footer section for the page's buttons.
class UserDetailsPage : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  // The grey page's header "详细资料", whose back button runs `back`.
  static std::shared_ptr<NavHeaderView> addHeader(platform::View& root, std::function<void()> back);
  // Asks for the details of the user `id` (digits only) off the main thread; `done` gets the reply
  // object (an empty one for any other reply) on the main thread.
  static void fetch(const std::string& id, std::function<void(nlohmann::ordered_json)> done);
  // The grouped table below the header, which stays in front of it.
  static std::shared_ptr<platform::TableView> addTable(
      platform::View& root, const std::shared_ptr<platform::TableViewDataSource>& source,
      const std::shared_ptr<platform::TableViewDelegate>& delegate,
      const std::weak_ptr<NavHeaderView>& header);
  // A white rounded footer button with `title`, `y` points down the footer.
  static std::shared_ptr<platform::Button> addFooterButton(platform::View& footer, double y,
                                                           const std::string& title);
  // The person's panel (section 0) of a details reply.
  static std::shared_ptr<platform::View> personPanel(const nlohmann::ordered_json& reply);
  // The reply's value as shown: a text as it is, a number in decimal; "" when missing or a list or an
  // object, "来自火星 " for a null place.
  static std::string shownText(const nlohmann::ordered_json& reply, const char* key, bool isPlace = false);

  nlohmann::ordered_json responseDic = nlohmann::ordered_json::object();
  std::weak_ptr<NavHeaderView> navView;
  std::weak_ptr<platform::TableView> table;

  // The rows of the reply: the person's panel (section 0), then the question count.
  long numberOfSectionsInTableView(platform::TableView&) override { return 2; }
  long numberOfRowsInSection(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                platform::IndexPath indexPath) override {
    return indexPath.section == 0 ? 75 : 50;
  }
  std::optional<double> heightForFooterInSection(platform::TableView&, long section) override {
    return section == 1 ? 130 : 1;
  }

 protected:
  // `cellPrefix`: how the reuse identifiers of the page's cells start.
  explicit UserDetailsPage(std::string cellPrefix) : cellPrefix_(std::move(cellPrefix)) {}

 private:
  std::string cellPrefix_;
};

}  // namespace zorbe
