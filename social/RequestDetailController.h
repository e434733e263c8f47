/*
 * Declares the page that shows a friend request and answers it: the inherited UserDetailsPage
 * supplies the header, rows and loading, and this class adds the footer buttons and their actions.
 * Set msgModel before the view loads, since viewDidLoad takes the friend id from it.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/ViewController.h"
#include "social/MsgModel.h"
#include "social/UserDetailsPage.h"

namespace zorbe {

// A friend request's details "详细资料": the asker's details and "同意请求" / "取消".
class RequestDetailController : public platform::ViewController, public UserDetailsPage {
 public:
  RequestDetailController() : UserDetailsPage("RequestDetail") {}
  std::string typeName() const override { return "RequestDetailController"; }
  void viewDidLoad() override;
  void back();
  void accept();

  MsgModel msgModel;
  std::weak_ptr<platform::Button> acceptBtn;

  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, long section) override;

 private:
  void builtUI();
  // Owns the accept button across footer rebuilds; acceptBtn is a weak view of the same button.
  std::shared_ptr<platform::Button> acceptButton_;
};

}  // namespace zorbe
