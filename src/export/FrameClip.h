#pragma once
// The pieces every exporter shares: rendering a camera offscreen into a picture, cutting the
// template's rectangle out of a rendered frame, and the date-and-time names of saved pictures.

#include <ctime>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Picture.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::exporting {

// The frame renders at one and a half times the screen, truncated, in each direction.
constexpr float kFrameScale = 1.5f;

// Where the template's rectangle lies in a frame of frameWidth x frameHeight pixels that covers
// the camera's whole view: size and lower-left offset in frame pixels. The template is taken as
// horizontally centred in the view; its world y is its offset from the view's centre.
struct ClipGeometry {
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
};
ClipGeometry clipGeometry(int frameWidth, int frameHeight, float viewHeight, float aspect, const Vec3& templateSize,
                          float templateY);

// The template's rectangle of `frame` as an RGB picture (no alpha, no mip levels, linear, trilinear,
// clamp), applied unless it is only to be encoded. Reads beyond the frame's edge take the edge
// pixel. Writes the template's y to the log, as every clip does. None when the template covers no
// pixel.
Ref<Picture> clipFrame(const Picture& frame, float viewHeight, float aspect, const SpriteRenderer& background,
                       bool apply = true);

// The saved picture is never narrower than this, nor than the template's own pixels.
constexpr int kMinSavedWidth = 1620;

// The saved picture's size for a template of `templateSize` world units whose picture is
// `templatePixelWidth` wide, on a screen showing `viewHeight` world units in `screenHeight` pixels:
// the template's full resolution (at least kMinSavedWidth wide), or 1.5 times its size on screen
// where that is more. Its shape is the template's, whatever the window's.
struct SavedSize {
    int width = 0, height = 0;
};
SavedSize savedSize(const Vec3& templateSize, float templatePixelWidth, float viewHeight, int screenHeight);

// Renders the main camera's scene framed on `background` alone at savedSize() and returns it as
// an RGB picture, not applied, for encoding (the caller destroys it); none without a main camera
// or a template that covers nothing. The screen, the camera and its own target are left as they are.
Ref<Picture> captureComposition(const SpriteRenderer& background);

// "yyyyMMddHHmmss.png" of a local time.
std::string galleryFileName(const std::tm& localTime);

// Writes `bytes` as dir + "/" + name, creating the folder; a failure is logged with `what` and
// gives false.
bool writeDataFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                   const std::string& what);

// False for names that would leave their folder ("a/b", "..", control characters).
bool isPlainFileName(const std::string& name);

}  // namespace gz::exporting
