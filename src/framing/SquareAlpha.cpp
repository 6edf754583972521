/*
 * Lays a screen-filling picture over the camera's view and rewrites its alpha channel around a
 * window. init sizes the picture to the camera's pixels, scales the node to fill the view and
 * turns the frame's size into pixels. update then compares the current opacities and frame values
 * with the last painted ones and calls repaint when one differs. init has to come first, because
 * update does nothing until spriteRenderer is set.
 */
#include "framing/SquareAlpha.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace gz {

void SquareAlpha::describe(TypeInfo<SquareAlpha>& t) {
    t.field("totalOpacity", &SquareAlpha::totalOpacity)
        .field("squareOpacity", &SquareAlpha::squareOpacity)
        .field("lastTotalOpacity", &SquareAlpha::lastTotalOpacity)
        .field("lastSquareOpacity", &SquareAlpha::lastSquareOpacity)
        .field("cropImage", &SquareAlpha::cropImage)
        .field("frame", &SquareAlpha::frame)
        .field("type", &SquareAlpha::type)
        .field("lastAdjust", &SquareAlpha::lastAdjust)
        .field("yPercent", &SquareAlpha::yPercent)
        .field("crop", &SquareAlpha::crop)
        .method("init", &SquareAlpha::init)
        .method("update", &SquareAlpha::update);
}

void SquareAlpha::init() {
    Camera* camera = Camera::main();
    // If the first call finds no main camera, spriteRenderer stays null and update keeps returning
    // at once.
    if (!camera) return;
    spriteRenderer = node()->getOrAdd<SpriteRenderer>();
    const int pw = camera->pixelWidth(), ph = camera->pixelHeight();
    const float v = 2 * camera->orthographicSize;
    const float u = v / static_cast<float>(ph) * static_cast<float>(pw);
    const Vec2 frameSize = frame ? frame->frameSize : Vec2{};
    // World size becomes pixels through the share of the view it covers. With a 1000 x 2000 screen
    // and orthographicSize 5, v is 10 and u is 5, so a frame 4 units wide gives 4 / 5 * 1000 = 800
    // pixels.
    crop = {frameSize.x / u * static_cast<float>(pw), frameSize.y / v * static_cast<float>(ph)};

    Ref<Picture> veil = Picture::create(pw, ph, PixelFormat::RGBA8, true);
    std::fill(veil->rawMutable().begin(), veil->rawMutable().end(), uint8_t{255});
    veil->apply();
    spriteRenderer->setSprite(Sprite::whole(veil));
    const float spriteWidth = static_cast<float>(pw) / 100.0f;
    const Vec3 s = transform().localScale();
    // One factor serves both axes because the picture has the view's proportions. At 100 pixels to
    // the unit, 1000 pixels span 10 units, so a view 5 units wide needs a scale of 0.5.
    transform().setLocalScale({u / spriteWidth, u / spriteWidth, s.z});

    if (frame) {
        type = frame->adjustType;
        lastAdjust = frame->adjust;
    }
    yPercent = cropImage ? cropImage->transform.position().y / v : 0;
}

void SquareAlpha::update() {
    if (!spriteRenderer) return;
    // Clamping in place before the comparison makes 1.5 count as 1, so an out-of-range value does
    // not cause a repaint every frame.
    totalOpacity = std::clamp(totalOpacity, 0.0f, 1.0f);
    squareOpacity = std::clamp(squareOpacity, 0.0f, 1.0f);
    if (!frame) return;
    const Vec2 adjust = frame->adjust;
    if (totalOpacity == lastTotalOpacity && squareOpacity == lastSquareOpacity && type == frame->adjustType &&
        lastAdjust == adjust)
        return;
    lastTotalOpacity = totalOpacity;
    lastSquareOpacity = squareOpacity;
    type = frame->adjustType;
    lastAdjust = adjust;
    repaint(adjust);
}

void SquareAlpha::repaint(const Vec2& adjust) {
    if (!spriteRenderer->sprite) return;
    Ref<Picture> veil = spriteRenderer->sprite->picture();
    if (!veil || veil->format() != PixelFormat::RGBA8) return;
    const int wp = veil->width(), hp = veil->height();
    const int cx = wp / 2;
    // yPercent is an offset from the middle as a share of the height: 0.1 of 2000 rows puts the
    // centre at row 200 + 1000 = 1200.
    const float cy = yPercent * static_cast<float>(hp) + static_cast<float>(hp / 2);
    const float hw = crop.x * adjust.x, hh = crop.x * adjust.y;
    // Pixel k is inside when cx - hw <= k <= cx + hw (compared as floats, which hold every index
    // exactly), so the inside columns run from ceil(low) to floor(high).
    auto span = [](float low, float high, int count, int& first, int& last) {
        const float lo = std::ceil(low), hi = std::floor(high);
        // Limits are tested as floats before the cast, since converting a float that does not fit
        // an int is undefined. A range of 99.5 to 300.5 gives 100 to 300; one wholly past the end
        // gives first = count and last = count - 1, which is empty.
        first = lo < 0 ? 0 : (lo > static_cast<float>(count) ? count : static_cast<int>(lo));
        last = hi < 0 ? -1 : (hi >= static_cast<float>(count) ? count - 1 : static_cast<int>(hi));
    };
    int k0, k1, j0, j1;
    span(static_cast<float>(cx) - hw, static_cast<float>(cx) + hw, wp, k0, k1);
    span(cy - hh, cy + hh, hp, j0, j1);

    const uint8_t outside = toByte(totalOpacity), inside = toByte(squareOpacity);
    uint8_t* px = veil->rawMutable().data();
    for (int j = 0; j < hp; ++j) {
        uint8_t* a = px + static_cast<size_t>(j) * wp * 4 + 3;
        // An empty row range needs no test of its own: with j0 > j1, each j is either below j0 or
        // above j1.
        if (j < j0 || j > j1 || k0 > k1) {
            for (int k = 0; k < wp; ++k) a[k * 4] = outside;
            continue;
        }
        for (int k = 0; k < k0; ++k) a[k * 4] = outside;
        for (int k = k0; k <= k1; ++k) a[k * 4] = inside;
        for (int k = k1 + 1; k < wp; ++k) a[k * 4] = outside;
    }
    veil->apply();
    Resources::sweep();
}

}  // namespace gz
