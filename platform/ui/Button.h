/*
 * Declares a button whose titles, colours and pictures are held per control state and resolved
 * again on each read. Setters and the overridden state changes all feed one private refresh, which
 * updates the child views and lays them out. Subclasses can alter placement through the three
 * rectangle methods, which layout calls in a chain from content to picture to title.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe::platform {

// Only System changes anything in the constructor, where it selects the blue normal title colour;
// the other values get white.
enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };

// A button with per-state titles, title colours, pictures and background pictures. The title
// label and the picture view are laid out in imageRectForContentRect / titleRectForContentRect.
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(Rect frame, ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }
  std::string typeName() const override { return "Button"; }
  ButtonType buttonType() const { return type_; }

  void setTitle(const std::string& title, unsigned state = ControlStateNormal);
  void setTitleColor(Color color, unsigned state = ControlStateNormal);
  // A title in runs of their own font and colour (an attributed title); for its state it takes the
  // place of the plain title and colour, and the title label shows the runs.
  void setAttributedTitle(std::vector<TextRun> runs, unsigned state = ControlStateNormal);
  std::vector<TextRun> attributedTitleForState(unsigned state) const;
  void setImage(const Picture& picture, unsigned state = ControlStateNormal);
  void setBackgroundImage(const Picture& picture, unsigned state = ControlStateNormal);
  std::string titleForState(unsigned state) const;
  Color titleColorForState(unsigned state) const;
  Picture imageForState(unsigned state) const;
  Picture backgroundImageForState(unsigned state) const;
  // The current values are looked up by state() on each call and not cached, so they follow a
  // state change even before refresh has run.
  std::string currentTitle() const { return titleForState(state()); }
  Color currentTitleColor() const { return titleColorForState(state()); }
  Picture currentImage() const { return imageForState(state()); }
  Picture currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The label is shared, not copied. A font set on it stays, but refresh overwrites its text, runs
  // and colour, so those belong in the setters above.
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }

  // Plain fields: assigning one does not trigger a layout, and it takes effect the next time
  // layoutSubviews runs.
  EdgeInsets contentEdgeInsets, titleEdgeInsets, imageEdgeInsets;
  ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
  bool adjustsImageWhenHighlighted = true;
  bool showsTouchWhenHighlighted = false;

  virtual Rect contentRectForBounds(Rect bounds) const;
  virtual Rect imageRectForContentRect(Rect content) const;
  // The default calls imageRectForContentRect, so an override of that method also moves the title.
  virtual Rect titleRectForContentRect(Rect content) const;

  // Overridden so that a change of state also refreshes the content shown.
  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  Size sizeThatFits(Size size) const override;
  std::string displayText() const override { return currentTitle(); }
  std::string pictureName() const override;

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;
  bool describesChild(const View& child) const override;

 private:
  void refresh();
  ButtonType type_;
  // Keys are combinations of state bits, with 0 for normal. Entries are replaced by the setters
  // and not erased.
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::vector<TextRun>> attributedTitles_;
  std::map<unsigned, Picture> images_, backgrounds_;
  // Created in the constructor and kept for the button's life; each gets a superview only once
  // refresh finds content for it.
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<ImageView> backgroundView_;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace zorbe::platform
