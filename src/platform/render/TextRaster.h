#pragma once
// Text drawn straight into a picture's pixels, without a window or a camera: the software writers
// and the export lay labels on pictures with it.
//
// Glyph coverage comes from Font::render, so the ink is the same as on screen at the same pixel
// size; it is laid on the picture's straight-alpha pixels with the colour's alpha as opacity
// ("over"), and only the rectangle that changed is applied.

#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Picture.h"

namespace gz {

class TextLabel;

// Lays out `utf8` in a box (options.boxWidth x options.boxHeight pixels) whose top-left corner is
// `boxTopLeft` in picture pixels (x to the right, y up from the bottom edge, the box reaching down),
// and fills the ink with `colour`. Returns the rectangle that changed and was applied (empty when
// nothing was drawn: empty text, zero alpha, or ink wholly outside the picture).
PixelRect drawText(Picture& target, Font& font, std::string_view utf8, const TextLayoutOptions& options,
                   const Color& colour, Vec2 boxTopLeft);

// A text label as the scene sets it (text, font or the default font, size, colour with alpha,
// alignment, wrapping, its layout box), at `pixelsPerUnit` picture pixels per local unit of the label,
// with its box centred on `boxCentre` (picture pixels). The label's node placement is not used.
PixelRect drawTextLabel(Picture& target, const TextLabel& label, Vec2 boxCentre, float pixelsPerUnit);

}  // namespace gz
