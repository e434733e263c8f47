/*
 * Declares the account search page and the cell of its result list. The controller is the delegate
 * of its text field and both data source and delegate of its table, so typing, listing and tapping
 * meet in one object and share the `users` page. Since it hands itself out through
 * shared_from_this, it has to be owned by a shared_ptr before its view loads.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "social/ReturnUsers.h"

namespace zorbe {

// One search result: picture, name, grade and an "添加" mark (the whole row takes the tap).
class SearchFriendCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "SearchFriendCell";
  SearchFriendCell();
  std::string typeName() const override { return "SearchFriendCell"; }
  static std::shared_ptr<SearchFriendCell> cellWithTableView(platform::TableView& table);
  void setList(const DataList& user);
  std::shared_ptr<platform::Button> addButton;
};

// The search by account: the typed text is looked up with "/user/searchusers" and a tapped result
// gets a friend request.
class SearchFriendContorller : public platform::ViewController,
                               public platform::TextFieldDelegate,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  std::string typeName() const override { return "SearchFriendContorller"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool textFieldShouldReturn(platform::TextField& field) override;
  void addFriendWithID(long long friendID);
  void cancelBtinClick();

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  // Equals the rowHeight set in showResults; change both together.
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 44;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::weak_ptr<platform::TextField> searchInputField;
  // The page from the latest finished search, replaced as a whole. Row indexes refer to its list,
  // so it should change only together with the table.
  ReturnUsers users;
  // Weak, since the view owns the table. After the table is removed and freed this locks to null,
  // and the next search has nothing to take away.
  std::weak_ptr<platform::TableView> table;

 private:
  // The owning pointer to the input field; searchInputField refers to the same field weakly.
  std::shared_ptr<platform::TextField> field_;
  void showResults();
};

}  // namespace zorbe
