#pragma once

#include <optional>
#include <string>

#include "platform/image/Image.h"

namespace zorbe::platform {

// The picture of `text` as a QR code, `side` pixels square (truncated to whole pixels): libqrencode's
// smallest version that holds the text's UTF-8 bytes, level L, 8-bit mode, case-sensitive. With w
// modules a side the module side is side / (w + 6), so a transparent margin of three modules runs
// round the code; each dark module is black from its rounded left and top edge to the rounded edge of
// the next module, so modules tile without gaps; light modules stay transparent. Nothing for an
// empty text, a side too small for one pixel a module, or a text that cannot be encoded.
std::optional<Image> qrCodeImage(const std::string& text, double side);

}  // namespace zorbe::platform
