/*
 * Works out which pixels of the scene belong to the template and produces them as RGB pictures.
 * There are two routes: clipFrame cuts the template out of a frame already rendered with the
 * camera's normal view, while captureComposition aims the main camera at the template, renders
 * just that at savedSize and puts the camera back. Size problems come back as zero sizes or an
 * empty picture plus a log line. The rest names the saved files and writes them to disk.
 */
#include "export/FrameClip.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/PictureTransforms.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz::exporting {

// Scales the template's share of the view to frame pixels. A 3 x 6 template at y 1, in a view 8
// high with aspect 0.5 (so 4 wide) and a 1000 x 2000 frame, covers 0.75 each way: 750 x 1500
// pixels. It starts at x 125, and at y 250 for centring plus 250 for the template's own y, so 500.
ClipGeometry clipGeometry(int frameWidth, int frameHeight, float viewHeight, float aspect, const Vec3& templateSize,
                          float templateY) {
    const float rw = static_cast<float>(frameWidth), rh = static_cast<float>(frameHeight);
    const float fw = templateSize.x / (viewHeight * aspect);
    const float fh = templateSize.y / viewHeight;
    ClipGeometry g;
    g.width = static_cast<int>(fw * rw);
    g.height = static_cast<int>(fh * rh);
    g.offsetX = static_cast<int>((rw - fw * rw) * 0.5f);
    g.offsetY = static_cast<int>((rh - fh * rh) * 0.5f) + static_cast<int>(std::ceil(templateY / viewHeight * rh));
    return g;
}

namespace {

// The template's geometry in a frame of the given size, logged as every clip logs it; none when the
// template covers no pixel of it.
bool geometryFor(int frameWidth, int frameHeight, float viewHeight, float aspect, const SpriteRenderer& background,
                 ClipGeometry& g) {
    const Bounds bounds = background.bounds();
    const float ty = background.transform().position().y;
    std::ostringstream line;
    line << ty;
    Log::line(line.str());
    g = clipGeometry(frameWidth, frameHeight, viewHeight, aspect, bounds.size, ty);
    if (g.width <= 0 || g.height <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        Log::line("Nothing to export: the template covers no pixel of the frame");
        return false;
    }
    return true;
}

// The clip out of `frame`, edges repeated.
Ref<Picture> clipPixels(const Picture& frame, const ClipGeometry& g, bool apply) {
    Ref<Picture> clipped = Picture::createForOverwrite(g.width, g.height, PixelFormat::RGB8);
    clipped->linear = true;
    clipped->filter = FilterMode::Trilinear;
    clipped->wrap = WrapMode::Clamp;
    // The offsets go negative when the template is larger than the view: twice the view's width in
    // a 1000 pixel frame gives width 2000 and offset -500. The pixels outside the frame are then
    // filled from its edge.
    copyPixelRect(frame, g.offsetX, g.offsetY, *clipped);
    if (apply) clipped->apply();
    return clipped;
}

}  // namespace

// The largest of three widths wins, and the height follows from the template's shape. For a 5 x 8
// template with a 1080 pixel picture, in a view 10 high on a 2000 pixel screen, the on-screen
// width is 2000 * 1.5 * 5 / 10 = 1500, so the minimum of 1620 is used and the height is 1620 * 8 /
// 5 = 2592.
SavedSize savedSize(const Vec3& templateSize, float templatePixelWidth, float viewHeight, int screenHeight) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(templateSize.x > 0) || !(templateSize.y > 0) || !(viewHeight > 0)) return {};
    const float onScreen = static_cast<float>(screenHeight) * kFrameScale * templateSize.x / viewHeight;
    const float width = std::max({static_cast<float>(kMinSavedWidth), templatePixelWidth, std::floor(onScreen)});
    // A template wider than any picture could be is refused rather than allocated.
    if (!std::isfinite(width) || width > 16384) return {};
    SavedSize s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(std::lround(width * templateSize.y / templateSize.x));
    // Checked apart from the width, as a narrow, very tall template can pass the first limit and
    // break this one.
    if (s.height <= 0 || s.height > 16384) return {};
    return s;
}

Ref<Picture> clipFrame(const Picture& frame, float viewHeight, float aspect, const SpriteRenderer& background,
                       bool apply) {
    ClipGeometry g;
    if (!geometryFor(frame.width(), frame.height(), viewHeight, aspect, background, g)) return {};
    return clipPixels(frame, g, apply);
}

Ref<Picture> captureComposition(const SpriteRenderer& background) {
    Camera* camera = Camera::main();
    if (!camera) {
        Log::line("Nothing to export: the scene has no main camera");
        return {};
    }
    const Bounds bounds = background.bounds();
    const float ty = background.transform().position().y;
    std::ostringstream line;
    line << ty;
    Log::line(line.str());
    const float pixelWidth = background.sprite ? background.sprite->rect().width : 0.0f;
    const SavedSize size = savedSize(bounds.size, pixelWidth, camera->viewHeight(), camera->engine().screenHeight());
    if (size.width <= 0 || size.height <= 0) {
        Log::line("Nothing to export: the template covers no pixel of the frame");
        return {};
    }
    // The camera looks at the template alone for this one render, so neither the window's shape nor
    // what lies beside the template decides what is saved.
    Transform& at = camera->transform();
    const Vec3 position = at.position();
    const float orthographicSize = camera->orthographicSize;
    // Only x and y move; keeping z leaves the camera at its depth in front of the scene.
    at.setPosition({bounds.center.x, bounds.center.y, position.z});
    // Half the template's height above and below the centre fills the frame vertically; the width
    // fits as well because savedSize kept the template's proportions.
    camera->orthographicSize = bounds.size.y * 0.5f;
    Ref<Picture> frame = camera->capture(size.width, size.height);
    // Restored before the result is checked, so a failed capture leaves the camera as it was too.
    camera->orthographicSize = orthographicSize;
    at.setPosition(position);
    if (!frame) {
        Log::line("Nothing to export: no renderer");
        return {};
    }
    Ref<Picture> saved = Picture::createForOverwrite(size.width, size.height, PixelFormat::RGB8);
    saved->linear = true;
    saved->filter = FilterMode::Trilinear;
    saved->wrap = WrapMode::Clamp;
    const uint8_t* src = frame->raw().data();
    uint8_t* dst = saved->rawMutable().data();
    const size_t count = static_cast<size_t>(size.width) * size.height;
    // The frame has four bytes a pixel and the saved picture three, so the two pointers advance at
    // different steps and alpha is dropped.
    for (size_t i = 0; i < count; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
    frame->destroy();
    return saved;
}

std::string galleryFileName(const std::tm& localTime) {
    char stamp[32];
    // The buffer's contents are unspecified when strftime gives 0, so it is made an empty string
    // before use.
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &localTime) == 0) stamp[0] = '\0';
    return std::string(stamp) + ".png";
}

bool writeDataFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                   const std::string& what) {
    if (bytes.empty()) {
        Log::line("Couldn't write " + what + ": nothing was encoded");
        return false;
    }
    // Checked before the folder is created, so a bad name leaves nothing behind on disk.
    if (!isPlainFileName(name)) {
        Log::line("Couldn't write " + what + ": \"" + name + "\" is not a file name");
        return false;
    }
    const Files& files = *Services::current().files;
    Status written = files.createDirectory(dir);
    if (written) written = files.writeAllBytes(dir + "/" + name, bytes);
    if (!written) Log::line("Couldn't write " + what + ": " + written.reason());
    return static_cast<bool>(written);
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // Read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and be
    // taken for control characters.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace gz::exporting
