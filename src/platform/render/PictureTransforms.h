#pragma once
// Whole-picture pixel transforms shared by acquisition, framing and export: the quarter turn and the
// nearest-neighbour down-scale. Each reads the input in one array and writes one array into one new
// picture; pixels are copied whole, never blended, so the float and the 8-bit arrays behave alike.
//
// Arrays hold rows from the bottom up, each left to right (index x + y * width).

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Picture.h"

namespace gz {

// A quarter turn counter-clockwise of a w x h array: the result is h wide and w high, and its pixel
// (h - 1 - y, x) is the input's pixel (x, y).
std::vector<Color> rotateTextureGrid(const std::vector<Color>& pixels, int width, int height);
std::vector<Color32> rotateTextureGrid(const std::vector<Color32>& pixels, int width, int height);

// A new picture, dimensions swapped, turned as above; no mip levels, sampling at the defaults. The
// input stays alive.
Ref<Picture> rotateTexture(const Picture& input, PixelFormat format = PixelFormat::RGBA8);

// Nearest-neighbour shrink to ceil(w / divisor) x ceil(h / divisor), computed in single precision as
// the phone does: the division first, the product rounded to float before the floor, so a column can
// land one short of the exact multiple. RGBA8, no mip levels. The input stays alive. None when the
// divisor is not positive.
Ref<Picture> minature(const Picture& input, int divisor);

// Shrinks as above, then turns by the clockwise angle `orientation` names: "90", "180" or "270";
// anything else leaves it unturned. Destroys `input` (the caller's sprite picture is replaced).
Ref<Picture> minatureAndRotate(const Ref<Picture>& input, int divisor, const std::string& orientation);

// Copies the out.width() x out.height() rectangle of `source` whose lower-left pixel is (x0, y0) into
// `out`, converting by the one rule every picture reads and writes by: A8 reads as white with its
// alpha, RGB8 reads opaque; writing RGB8 drops the alpha, writing A8 keeps only the alpha. Reads
// beyond any edge of the source take the nearest edge pixel. `out` is not applied. The framing crop,
// the cut-out and the export clip all copy through here.
void copyPixelRect(const Picture& source, int x0, int y0, Picture& out);

// A picture of its own with the same pixels and settings, for handing a shared picture to an owner
// that will destroy it.
Ref<Picture> copyPicture(const Picture& input);

}  // namespace gz
