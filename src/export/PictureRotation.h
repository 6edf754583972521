#pragma once
// The writers' own copy of the picture rotation and its small geometry helpers: a picture turned
// through any angle onto a square of 1.5 times its larger side, mapped forward pixel by pixel, holes
// filled from the left neighbour, the rest transparent.

#include "platform/core/Math.h"
#include "platform/render/Picture.h"

namespace gz::exporting {

// degreeBetweenPoints and distance are the shared ones of core/Math.h.
Vec2 position(const Vec2& center, float distance, float rotation);
bool compareColors(const Color& one, const Color& two);

// A new square picture with `source` turned counter-clockwise by `angle` degrees. Pixels equal to
// `marker` count as empty (so source pixels of that colour do too); the picture is filled with it
// first and whatever stays empty ends fully transparent. Wrap repeat, as the hole pass reads across
// the edges.
Ref<Picture> rotatePicture(const Picture& source, float angle, const Color& marker = {0, 0, 0, 1});

}  // namespace gz::exporting
