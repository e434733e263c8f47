#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Picture.h"

// Named bundle pictures made stretchable or decorated. A name the bundle lacks gives the named
// picture without pixels, as Picture::named does.
namespace zorbe::platform {

// The named picture made stretchable: a left cap of half its width and a top cap of half its height,
// each cut to a whole number towards zero; the one point after each cap is what stretches.
Picture resizedImageWithName(const std::string& name);
// The named picture made resizable with caps of half its height at top and bottom and half its width
// at left and right.
Picture resizableImage(const std::string& name);
// The named picture cut to a circle inside a ring of `borderWidth` points in `borderColor`, drawn at
// the screen's scale.
Picture circleImageWithName(const std::string& name, double borderWidth, Color borderColor);
// The background picture with the logo drawn 5 points in from its bottom-right corner, at the screen's
// scale.
Picture waterImageWithBg(const std::string& background, const std::string& logo);

}  // namespace zorbe::platform
