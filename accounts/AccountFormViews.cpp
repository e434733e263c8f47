/*
 * Builds the bands, buttons and header that the account forms share, so that each form supplies
 * only frames, texts, pictures and actions. Each builder adds its finished piece to the parent
 * view and returns the part the form goes on using: the text field rather than its band, the
 * button, or the header.
 */
#include "accounts/AccountFormViews.h"

#include "app/NavHeaderView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;

std::shared_ptr<TextField> AccountFormViews::addBand(View& parent, Rect frame, const std::string& icon,
                                                     const FieldStyle& style, bool white) {
  auto band = std::make_shared<View>(frame);
  if (white) {
    band->setBackgroundColor(Color::white());
  } else {
    band->layer.borderWidth = 1;
    band->layer.borderColor = Color{0, 0, 0, 0.18};
    band->layer.cornerRadius = 1;
  }
  // Centred vertically: a band 44 high puts the 16-point icon at y = 14.
  auto image = std::make_shared<ImageView>(Rect{12, (frame.height() - 16) / 2, 16, 16});
  image->setImage(Picture::named(icon));
  band->addSubview(image);
  // Starts right of the icon and leaves 8 points free at the right edge: a width of 320 gives a
  // field 272 wide.
  auto field = std::make_shared<TextField>(Rect{40, 0, frame.width() - 48, frame.height()});
  field->setIdentifier(style.identifier);
  field->placeholder = style.placeholder;
  field->font = style.font;
  field->textColor = Color{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
  field->secureTextEntry = style.secure;
  field->keyboardType = style.keyboard;
  band->addSubview(field);
  parent.addSubview(band);
  return field;
}

std::shared_ptr<Button> AccountFormViews::addButton(View& parent, Rect frame, const std::string& title,
                                                    const std::string& background,
                                                    const std::string& pressedBackground, Font font,
                                                    Color titleColor, std::function<void()> action) {
  auto button = std::make_shared<Button>(frame);
  button->setTitle(title);
  button->setTitleColor(titleColor);
  button->titleLabel()->font = font;
  button->setBackgroundImage(Picture::named(background));
  // An empty name means no separate picture is set for the pressed state.
  if (!pressedBackground.empty())
    button->setBackgroundImage(Picture::named(pressedBackground), ControlStateHighlighted);
  // The closure is kept with the button and called without a check, so `action` must not be empty:
  // calling an empty std::function throws. Capture the screen weakly in it, or screen, view and
  // button can keep one another alive.
  button->addTarget([action = std::move(action)](Control&) { action(); }, ControlEventTouchUpInside);
  parent.addSubview(button);
  return button;
}

std::shared_ptr<NavHeaderView> AccountFormViews::addHeader(View& parent, const std::string& title,
                                                           std::function<void()> back) {
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = title;
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget([back = std::move(back)](Control&) { back(); }, ControlEventTouchUpInside);
  header->rightButon->setHidden(true);
  parent.addSubview(header);
  return header;
}

}  // namespace zorbe
