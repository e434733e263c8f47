#pragma once

#include <memory>
#include <string>

#include "app/BookView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe {

// A small pop-in panel over a view: a header picture, a bold title, a picture beside a short
// message and one button "确认" that closes it. Nothing in the system shows one.
class RemindView : public platform::View {
 public:
  RemindView(platform::Rect frame, std::shared_ptr<platform::View> atView, const std::string& imageName,
             const std::string& title, const std::string& message);
  std::string typeName() const override { return "RemindView"; }

  std::shared_ptr<platform::View> contenterView;
  std::shared_ptr<platform::View> mainView;
  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::ImageView> alertImageView;
  std::shared_ptr<platform::Label> msgLabel;
  std::shared_ptr<platform::Button> cancelBtn;
  // A loading overlay made transparent when the panel shows; the panel never sets it.
  std::shared_ptr<BookView> bookView;

  // Adds the panel to contenterView and plays the pop-in (scale 0.01, 1.1, 0.9, 1 over 0.3 s).
  void show();
  // The button's action: the panel goes.
  void hideRemindView();
};

}  // namespace zorbe
