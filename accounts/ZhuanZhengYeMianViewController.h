#pragma once

#include <memory>
#include <string>

#include "accounts/InviterFormViewController.h"

namespace zorbe {

class User;

// The conversion of a temporary user ("转正"): the login name with its code, a password twice and
// an optional inviter (typed, or scanned from an invite link); the service turns the temporary
// account into one with that name and password, keeping its grade and region.
class ZhuanZhengYeMianViewController : public InviterFormViewController {
 public:
  static constexpr int kConversionTag = 5;
  static constexpr int kBindTag = 10;

  ZhuanZhengYeMianViewController();
  std::string typeName() const override { return "ZhuanZhengYeMianViewController"; }

  // The conversion request for the current user; a value the user lacks leaves its key out.
  static ServiceRequest conversionRequest(const User& user, const std::string& userName,
                                          const std::string& password, const std::string& inviter);

  void viewDidLoad() override;

  void zhuanzhengRequest();

 protected:
  std::optional<std::string> checkFailure() override;
  void codeAccepted() override { zhuanzhengRequest(); }
  void otherRequestFinished(int tag, const ServiceOutcome& outcome) override;
};

}  // namespace zorbe
