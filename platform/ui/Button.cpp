/*
 * Keeps a button's look in step with its control state. Content is stored in maps keyed by state
 * bits, and each setter or state change ends in refresh, which resolves the entry for the current
 * state through lookup and pushes it into the label and the two picture views. refresh then runs
 * layoutSubviews, which derives the content rectangle first, the picture's place from that, and
 * the title's place from the picture's. Measuring and describing read the same current values, so
 * they agree with what is shown.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/TextMetrics.h"

namespace zorbe::platform {
namespace {

// Returns a pointer into the map, or null when even the normal state has no entry. With the state
// selected + highlighted and entries for highlighted and normal, the combined key and selected
// miss and highlighted wins. An entry that holds an empty value still counts as found and stops
// the fallback.
template <typename T>
const T* lookup(const std::map<unsigned, T>& values, unsigned state) {
  // The platform's fallback: the exact state, then selected or highlighted alone, then normal.
  for (unsigned s : {state, state & ControlStateSelected, state & ControlStateHighlighted, 0u})
    if (auto it = values.find(s); it != values.end()) return &it->second;
  return nullptr;
}

}  // namespace

Button::Button(ButtonType type) : Button(Rect{}, type) {}

// The three child views exist from here on, so refresh can use them without null checks, but none
// is attached yet. Only the normal title colour is seeded; other states reach it through lookup's
// fallback.
Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->font = Font::system(15);
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->lineBreakMode = LineBreakMode::TruncateMiddle;
  imageView_ = std::make_shared<ImageView>();
  imageView_->contentMode = ContentMode::Center;
  backgroundView_ = std::make_shared<ImageView>();
  if (type_ == ButtonType::System)
    titleColors_[ControlStateNormal] = Color::rgb255(0, 122, 255);
  else
    titleColors_[ControlStateNormal] = Color::white();
}

void Button::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  refresh();
}

void Button::setTitleColor(Color color, unsigned state) {
  titleColors_[state] = color;
  refresh();
}

void Button::setImage(const Picture& picture, unsigned state) {
  images_[state] = picture;
  refresh();
}

void Button::setBackgroundImage(const Picture& picture, unsigned state) {
  backgrounds_[state] = picture;
  refresh();
}

// Storing empty runs for a state hides the normal state's runs there, and refresh then goes back
// to the plain title for that state.
void Button::setAttributedTitle(std::vector<TextRun> runs, unsigned state) {
  attributedTitles_[state] = std::move(runs);
  refresh();
}

std::vector<TextRun> Button::attributedTitleForState(unsigned state) const {
  auto v = lookup(attributedTitles_, state);
  return v ? *v : std::vector<TextRun>{};
}

// Non-empty runs win over the plain title, and their texts are joined without a separator: runs
// "Buy" and " now" give "Buy now".
std::string Button::titleForState(unsigned state) const {
  if (auto runs = lookup(attributedTitles_, state); runs && !runs->empty()) {
    std::string joined;
    for (const auto& run : *runs) joined += run.text;
    return joined;
  }
  auto v = lookup(titles_, state);
  return v ? *v : std::string{};
}

Color Button::titleColorForState(unsigned state) const {
  auto v = lookup(titleColors_, state);
  return v ? *v : Color::white();
}

Picture Button::imageForState(unsigned state) const {
  auto v = lookup(images_, state);
  return v ? *v : Picture{};
}

Picture Button::backgroundImageForState(unsigned state) const {
  auto v = lookup(backgrounds_, state);
  return v ? *v : Picture{};
}

// The base class goes first because refresh picks its entries by state(), which has to reflect the
// change by then.
void Button::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  refresh();
}

void Button::setSelected(bool selected) {
  Control::setSelected(selected);
  refresh();
}

void Button::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  refresh();
}

void Button::refresh() {
  if (auto runs = attributedTitleForState(this->state()); !runs.empty()) {
    titleLabel_->setAttributedRuns(std::move(runs));
  } else {
    // Clears the runs a previous state may have left before the plain text is assigned.
    titleLabel_->setAttributedRuns({});
    titleLabel_->text = currentTitle();
  }
  titleLabel_->textColor = currentTitleColor();
  imageView_->setImage(currentImage());
  backgroundView_->setImage(currentBackgroundImage());
  // The picture views and the label join the button only once they have something to show.
  if (!backgroundView_->image().isNull() && !backgroundView_->superview()) insertSubview(backgroundView_, 0);
  // The superview check keeps a view from being added again on each refresh. Nothing here detaches
  // a view later, so a state without a picture leaves it attached with a null image.
  if (!imageView_->image().isNull() && !imageView_->superview()) addSubview(imageView_);
  if (!titleLabel_->text.empty() && !titleLabel_->superview()) addSubview(titleLabel_);
  setNeedsLayout();
  // Laying out at once means the frames already match the new content when the setter returns.
  layoutSubviews();
}

Rect Button::contentRectForBounds(Rect b) const {
  const auto& in = contentEdgeInsets;
  return {b.x() + in.left, b.y() + in.top, b.width() - in.left - in.right, b.height() - in.top - in.bottom};
}

// Places picture and title as one group. With content 200 wide, a picture of 20 and a title of 60,
// total is 80 and a centred picture starts 60 in. Capping total at the content width keeps the
// offset from going negative when the group is too wide.
Rect Button::imageRectForContentRect(Rect content) const {
  Size image = currentImage().size();
  Size title = titleLabel_->text.empty() ? Size{} : titleLabel_->textSize({0, 0});
  double total = std::min(content.width(), image.width + title.width);
  double x = content.x();
  switch (contentHorizontalAlignment) {
    case ContentHorizontalAlignment::Center:
      x += (content.width() - total) / 2;
      break;
    case ContentHorizontalAlignment::Right:
      x += content.width() - total;
      break;
    default:
      break;
  }
  // A filling picture takes the whole content only when there is no title; with a title, Fill
  // starts at the left edge like Left.
  if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill && title.width == 0) return content;
  return {x, content.y() + (content.height() - image.height) / 2, std::min(image.width, content.width()),
          image.height};
}

Rect Button::titleRectForContentRect(Rect content) const {
  Rect image =
      currentImage().isNull() ? Rect{content.x(), content.y(), 0, 0} : imageRectForContentRect(content);
  Size title = titleLabel_->textSize({0, 0});
  // The title gets what is left to the right of the picture, never less than zero. In a content of
  // 0 to 200 with the picture at 60 to 80, that is 120.
  double available = std::max(0.0, content.maxX() - (image.width() > 0 ? image.maxX() : content.x()));
  double width = std::min(title.width, image.width() > 0 ? available : content.width());
  double x = image.width() > 0 ? image.maxX() : content.x();
  // Alignment is applied here only without a picture; otherwise imageRectForContentRect has
  // already shifted the whole group.
  if (image.width() == 0) {
    switch (contentHorizontalAlignment) {
      case ContentHorizontalAlignment::Center:
        x += (content.width() - width) / 2;
        break;
      case ContentHorizontalAlignment::Right:
        x += content.width() - width;
        break;
      case ContentHorizontalAlignment::Fill:
        width = content.width();
        break;
      default:
        break;
    }
  }
  return {x, content.y() + (content.height() - title.height) / 2, width, title.height};
}

void Button::layoutSubviews() {
  Rect content = contentRectForBounds(bounds());
  // The background covers the full bounds, so contentEdgeInsets do not shrink it.
  backgroundView_->setFrame(bounds());
  auto inset = [](Rect r, const EdgeInsets& in) {
    return Rect{r.x() + in.left, r.y() + in.top, r.width() - in.left - in.right,
                r.height() - in.top - in.bottom};
  };
  // The picture's and title's own insets are applied after both rectangles are computed, so moving
  // the picture with imageEdgeInsets does not push the title.
  imageView_->setFrame(inset(imageRectForContentRect(content), imageEdgeInsets));
  titleLabel_->setFrame(inset(titleRectForContentRect(content), titleEdgeInsets));
}

// Ignores the proposed size. A 20x20 picture, a 60x18 title and content insets of 10 on each side
// give 100x40; a 120x30 background raises that to 120x40. The picture's and title's own insets are
// not counted.
Size Button::sizeThatFits(Size) const {
  Size image = currentImage().size();
  Size title = titleLabel_->text.empty() ? Size{} : titleLabel_->textSize({0, 0});
  Size background = currentBackgroundImage().size();
  Size fit{image.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right,
           std::max(image.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
  return {std::max(fit.width, background.width), std::max(fit.height, background.height)};
}

std::string Button::pictureName() const {
  auto image = currentImage();
  return image.isNull() ? currentBackgroundImage().name() : image.name();
}

// The button's own views are left out by address, since describeProperties reports their content
// as properties of the button.
bool Button::describesChild(const View& child) const {
  return &child != titleLabel_.get() && &child != imageView_.get() && &child != backgroundView_.get();
}

void Button::describeProperties(nlohmann::ordered_json& out) const {
  Control::describeProperties(out);
  if (!currentTitle().empty()) {
    out["title"] = currentTitle();
    out["titleColor"] = currentTitleColor().describe();
    // The cast drops the fraction of the size, so 15.5 is written as 15.
    out["font"] = titleLabel_->font.name + " " + std::to_string(static_cast<int>(titleLabel_->font.size));
  }
  if (auto image = currentImage(); !image.isNull()) out["image"] = image.name();
  if (auto background = currentBackgroundImage(); !background.isNull())
    out["backgroundImage"] = background.name();
}

}  // namespace zorbe::platform
