#pragma once

#include <memory>
#include <string>

#include "app/ThinScreenViewController.h"

namespace zorbe {

// Where the error-report form hands the ticked reasons and the remark.
class CorrectViewDlegate {
 public:
  virtual ~CorrectViewDlegate() = default;
  virtual void storeBtnClickedWithchosenResult(const std::string&, const std::string&) {}
};

// The error-report form "我要纠错", presented modally by the answering screen.
class CorrectViewController : public ThinScreenViewController {
 public:
  CorrectViewController() : ThinScreenViewController("我要纠错", Kind::Presented) {}
  std::string typeName() const override { return "CorrectViewController"; }

  std::weak_ptr<CorrectViewDlegate> delegate;
};

}  // namespace zorbe
