/*
 * Keeps a photo filling a frame of a chosen aspect ratio and cuts out the part inside it. The
 * selection methods only store the ratio's type; the next onFrame looks up its factors, redraws
 * the outline, enlarges the photo if it is too small and then moves it over any gap. The crop
 * reads the same frame values and the photo's current bounds, so it relies on those per-frame
 * steps having run. It converts world units to pixels by fractions of the photo's size.
 */
#include "framing/AdjustFrame.h"

#include <algorithm>
#include <cmath>

#include "framing/Drag.h"
#include "framing/SquareAlpha.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/PictureTransforms.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

// In each pair the longer side is 1 and the shorter one the ratio, so 16:9 gives 9 / 16 = 0.5625.
// The list is static, which keeps the pointers that findAdjustRatio returns valid after the call.
const std::vector<AdjustRatio>& adjustRatios() {
    static const std::vector<AdjustRatio> ratios = {
        {AdjustType::a16t9, "16:9", {1, 0.5625f}}, {AdjustType::a3t2, "3:2", {1, 2.0f / 3.0f}},
        {AdjustType::a4t3, "4:3", {1, 0.75f}},     {AdjustType::a5t4, "5:4", {1, 0.8f}},
        {AdjustType::a1t1, "1:1", {1, 1}},         {AdjustType::a4t5, "4:5", {0.8f, 1}},
        {AdjustType::a3t4, "3:4", {0.75f, 1}},     {AdjustType::a2t3, "2:3", {2.0f / 3.0f, 1}},
        {AdjustType::a9t16, "9:16", {0.5625f, 1}},
    };
    return ratios;
}

const AdjustRatio* findAdjustRatio(AdjustType type) {
    for (const AdjustRatio& r : adjustRatios())
        if (r.type == type) return &r;
    return nullptr;
}

void AdjustFrame::describe(TypeInfo<AdjustFrame>& t) {
    t.field("lineColor", &AdjustFrame::lineColor)
        .field("drag", &AdjustFrame::drag)
        .field("squareAlpha", &AdjustFrame::squareAlpha)
        .field("adjustImage", &AdjustFrame::adjustImage)
        .field("adjustType", &AdjustFrame::adjustType)
        .field("adjust", &AdjustFrame::adjust)
        .field("positions", &AdjustFrame::positions)
        .field("framePosition", &AdjustFrame::framePosition)
        .field("frameSize", &AdjustFrame::frameSize)
        .field("cropCompleteEvent", &AdjustFrame::cropCompleteEvent)
        .method("setSelectedAdjustByObject", &AdjustFrame::setSelectedAdjustByObject)
        .method("setSelectedById", &AdjustFrame::setSelectedById)
        .method("doAdjust16To9", &AdjustFrame::doAdjust16To9)
        .method("doAdjust3To2", &AdjustFrame::doAdjust3To2)
        .method("doAdjust4To3", &AdjustFrame::doAdjust4To3)
        .method("doAdjust5To4", &AdjustFrame::doAdjust5To4)
        .method("doAdjust1To1", &AdjustFrame::doAdjust1To1)
        .method("doAdjust4To5", &AdjustFrame::doAdjust4To5)
        .method("doAdjust3To4", &AdjustFrame::doAdjust3To4)
        .method("doAdjust2To3", &AdjustFrame::doAdjust2To3)
        .method("doAdjust9To16", &AdjustFrame::doAdjust9To16)
        .method("cropAndSetToDestination", &AdjustFrame::cropAndSetToDestination);
}

void AdjustFrame::registerEnums(TypeRegistry& registry) {
    std::vector<std::pair<std::string, int32_t>> values;
    // Each name gets the count of names before it as its value, so "a16t9" is 0 and "a9t16" is 8.
    // The order must match the AdjustType numbers.
    for (const char* name : {"a16t9", "a3t2", "a4t3", "a5t4", "a1t1", "a4t5", "a3t4", "a2t3", "a9t16"})
        values.emplace_back(name, static_cast<int32_t>(values.size()));
    registry.addEnum<AdjustType>(std::move(values));
}

void AdjustFrame::onStart() {
    auto* line = node()->add<LineRenderer>();
    line->sortingOrder = 2;
    line->setWidths(0.05f, 0.05f);
    line->material().setShader(Material::kPlainShader);
    line->setColors(lineColor, lineColor);
    // The corners are built from framePosition in world units, the same space in which dragFix
    // compares the photo with the frame.
    line->setUseWorldSpace(true);
    outline = line;
    positions.assign(5, Vec3{0, 0, 0.9f});
    line->setPositions(positions);
}

// The order matters: updateLine sets the adjust factors the other two read, and dragFix must clamp
// the photo at the size resizeImage has just given it.
void AdjustFrame::onFrame() {
    if (!adjustImage) return;
    updateLine();
    resizeImage();
    dragFix();
}

void AdjustFrame::setSelectedAdjustByObject(VelMenuItem* entry) {
    if (!entry) return;
    setSelectedById(entry->nodeName());
}

void AdjustFrame::setSelectedById(std::string id) {
    for (const AdjustRatio& r : adjustRatios())
        if (id == r.id) {
            adjustType = r.type;
            return;
        }
}

void AdjustFrame::updateLine() {
    // A type outside the table leaves the previous factors in force.
    if (const AdjustRatio* r = findAdjustRatio(adjustType)) adjust = r->adjust;
    const float s = frameSize.x;
    const float hx = s * adjust.x, hy = s * adjust.y;
    // The fifth point repeats the first to close the outline. With frameSize.x = 3.6 and 16:9, hx
    // is 3.6 and hy is 2.025.
    const Vec2 corners[5] = {{-hx, hy}, {hx, hy}, {hx, -hy}, {-hx, -hy}, {-hx, hy}};
    // positions is a registered field and may hold another number of points. Resizing makes the
    // five writes below valid, and each point keeps its own z.
    positions.resize(5);
    for (size_t i = 0; i < 5; ++i)
        positions[i] = {corners[i].x + framePosition.x, corners[i].y + framePosition.y, positions[i].z};
    if (outline) outline->setPositions(positions);
    if (squareAlpha) squareAlpha->update();
}

void AdjustFrame::resizeImage() {
    transform().setLocalScale({1, 1, 1});
    if (!adjustImage->sprite) return;
    const Vec2 world = adjustImage->bounds().size.xy();
    const Vec2 own = adjustImage->sprite->bounds().size.xy();
    const float f = 2 * frameSize.x;
    // How far the photo exceeds the frame on each axis, negative where it falls short. The axis
    // with the smaller excess is the tighter one, and it alone sets the scale. For a 7.2 x 7.2
    // frame and a photo of 12 x 16 shown at 6 x 8, dx is -1.2 and dy is 0.8, so fit is 7.2 / 12 =
    // 0.6 and the photo becomes 7.2 x 9.6.
    const float dx = world.x - f * adjust.x, dy = world.y - f * adjust.y;
    float fit = 0;
    if (dx < dy) {
        if (world.x < f * adjust.x) fit = f * adjust.x / own.x;
    } else if (world.y < f * adjust.y) {
        fit = f * adjust.y / own.y;
    }
    // Zero means the tighter axis already covers the frame; the scale is then left alone, so a
    // photo enlarged by hand stays enlarged.
    if (fit == 0) return;
    Transform& photo = adjustImage->transform();
    photo.setLocalScale({fit, fit, photo.localScale().z});
}

void AdjustFrame::dragFix() {
    if (!adjustImage->sprite) return;
    Transform& photo = adjustImage->transform();
    Vec3 p = photo.position();
    const Vec2 size = adjustImage->bounds().size.xy();
    const float s = frameSize.x;
    const float left = framePosition.x - s * adjust.x, right = framePosition.x + s * adjust.x;
    const float bottom = framePosition.y - s * adjust.y, top = framePosition.y + s * adjust.y;
    bool moved = false;
    // A photo edge inside the frame is moved back onto the frame's edge. With left = -3.6 and a
    // photo 8 wide centred at 1, its edge lies at -3, so the centre moves to -3.6 + 4 = 0.4. A
    // photo at least as wide as the frame can leave a gap on one side only, hence the else.
    if (p.x - size.x / 2 > left) {
        p.x = left + size.x / 2;
        moved = true;
    } else if (p.x + size.x / 2 < right) {
        p.x = right - size.x / 2;
        moved = true;
    }
    if (p.y - size.y / 2 > bottom) {
        p.y = bottom + size.y / 2;
        moved = true;
    } else if (p.y + size.y / 2 < top) {
        p.y = top - size.y / 2;
        moved = true;
    }
    photo.setPosition(p);
    // Anchored on the clamped place, so a finger that keeps dragging moves the photo from there at
    // once instead of first travelling back over the gap.
    if (moved && drag) drag->resetTouch();
}

namespace {

// A pixel index from a fraction already multiplied out, truncated toward zero and kept within
// 0..limit (a photo far off the frame could otherwise overflow the conversion).
int truncatedIndex(float v, int limit) {
    // Written as a negation so that NaN also gives 0, along with zero and negative values.
    if (!(v > 0)) return 0;
    if (v >= static_cast<float>(limit)) return limit;
    return static_cast<int>(v);
}

}  // namespace

void AdjustFrame::cropAndSetToDestination() {
    if (!adjustImage || !adjustImage->sprite) return;
    Ref<Picture> photo = adjustImage->sprite->picture();
    if (!photo || photo->width() <= 0 || photo->height() <= 0) return;

    const float f = 2 * frameSize.x;
    const Vec2 size = adjustImage->bounds().size.xy();
    // Both sizes are divisors below. The negated test turns away NaN as well as zero.
    if (!(size.x > 0) || !(size.y > 0)) {
        Log::line("Crop skipped: the photo has no size on screen");
        return;
    }
    const int pw = photo->width(), ph = photo->height();
    // The share of the photo's width and height that the frame spans. With frameSize.x = 3 at 1:1,
    // the frame is 6 wide; over a photo 8 wide on screen and 1200 pixels across, rx is 0.75 and cw
    // is 900.
    const float rx = f * adjust.x / size.x, ry = f * adjust.y / size.y;
    // Never larger than the photo: the cover rule keeps the frame inside it, and a photo shown
    // smaller than the frame must not ask for a giant picture.
    const int cw = truncatedIndex(rx * static_cast<float>(pw), pw);
    const int ch = truncatedIndex(ry * static_cast<float>(ph), ph);
    if (cw <= 0 || ch <= 0) {
        Log::line("Crop skipped: the frame covers no pixel of the photo");
        return;
    }

    const Vec3 at = adjustImage->transform().position();
    const float left = at.x - size.x / 2, bottom = at.y - size.y / 2;
    // Distance from the photo's left edge to the frame's, as a fraction of the photo's width. In
    // the same example, with both centred at 0, the edges lie at -4 and -3, so ox is 1 / 8 and x0
    // is 150. Rows are measured from the bottom edge in the same way.
    const float ox = std::fabs(framePosition.x - f * adjust.x / 2 - left) / size.x;
    const float oy = std::fabs(framePosition.y - f * adjust.y / 2 - bottom) / size.y;
    const int x0 = truncatedIndex(ox * static_cast<float>(pw), pw);
    const int y0 = truncatedIndex(oy * static_cast<float>(ph), ph);

    // RGB8 has no alpha channel, so any transparency in the photo is not carried into the crop.
    Ref<Picture> result = Picture::create(cw, ch, PixelFormat::RGB8, false);
    result->linear = true;
    result->filter = FilterMode::Trilinear;
    result->wrap = WrapMode::Clamp;
    copyPixelRect(*photo, x0, y0, *result);
    result->apply();
    result->compress(true);
    Log::line("Crop " + std::to_string(cw) + "x" + std::to_string(ch) + " from (" + std::to_string(x0) + ", " +
              std::to_string(y0) + ")");
    cropCompleteEvent.invoke(result);
}

}  // namespace gz
