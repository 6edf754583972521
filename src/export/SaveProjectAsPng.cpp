#include "export/SaveProjectAsPng.h"

#include "export/FrameClip.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/services/Services.h"

namespace gz {

void SaveProjectAsPng::describe(TypeInfo<SaveProjectAsPng>& t) {
    t.field("backgroundImage", &SaveProjectAsPng::backgroundImage)
        .field("itemImage", &SaveProjectAsPng::itemImage)
        .field("specialFilters", &SaveProjectAsPng::specialFilters)
        .method("save", &SaveProjectAsPng::save);
}

void SaveProjectAsPng::save() {
    if (!backgroundImage || !itemImage || !backgroundImage->sprite || !itemImage->sprite) return;
    if (!backgroundImage->sprite->picture() || !itemImage->sprite->picture()) return;
    Transform& item = itemImage->transform();
    const float angle = item.rotation().angleZ();
    item.setRotation(Quat::identity());
    copy = itemImage->sprite;
    // An upright item is laid on from its own sprite, so its turned copy would only be thrown away.
    Ref<Picture> rotated;
    if (angle != 0) {
        rotated = rotate(*itemImage->sprite->picture(), angle);
        // At the item's own pixels per unit, so the turned copy covers on the template what the
        // screen shows, whatever density the item's sprite was made at.
        const float side = static_cast<float>(rotated->width());
        itemImage->setSprite(
            Sprite::create(rotated, Rect(0, 0, side, side), {0.5f, 0.5f}, itemImage->sprite->pixelsPerUnit()));
    }

    const bool multiplyMode = specialFilters && specialFilters->getFilterType() == SpecialFilters::FilterType::Multiply;
    Ref<Picture> result = composite(multiplyMode);
    exporting::writeDataFile(Services::current().files->appDataPath(), kFileName, result->encodePng(),
                             "the composited project");
    result->destroy();

    if (itemImage->sprite != copy) {
        Ref<Sprite> shown = itemImage->sprite;
        itemImage->setSprite(copy);
        shown->destroy();
        if (rotated) rotated->destroy();
    }
    item.setLocalRotation(Quat::fromAngleZ(angle));
    Resources::sweep();
}

Ref<Picture> SaveProjectAsPng::composite(bool multiplyMode) const {
    const Picture& background = *backgroundImage->sprite->picture();
    const Picture& picture = *itemImage->sprite->picture();
    // The copy is encoded and dropped, never drawn, so it needs no apply.
    Ref<Picture> out = Picture::create(background.width(), background.height(), PixelFormat::RGBA8, false);
    if (background.format() == PixelFormat::RGBA8) out->rawMutable() = background.raw();
    else out->setPixels32(background.getPixels32());

    const Bounds tb = backgroundImage->bounds(), ib = itemImage->bounds();
    const Vec3 tp = backgroundImage->transform().position(), ip = itemImage->transform().position();
    const float sx = ((ip.x - ib.size.x * 0.5f) - (tp.x - tb.size.x * 0.5f)) / tb.size.x;
    const float sy = ((ip.y - ib.size.y * 0.5f) - (tp.y - tb.size.y * 0.5f)) / tb.size.y;
    const int x0 = static_cast<int>(sx * static_cast<float>(out->width()));
    const int y0 = static_cast<int>(sy * static_cast<float>(out->height()));

    const Vec3 ts = backgroundImage->transform().localScale(), is = itemImage->transform().localScale();
    const int iw = picture.width(), ih = picture.height();
    // Item pixels per template pixel. The scales alone only hold when both sprites have the same
    // pixels per unit (the ratio is then exactly 1); a photo made at 100 over an asset template at
    // 200 covers twice the template pixels per own pixel.
    const float density = itemImage->sprite->pixelsPerUnit() / backgroundImage->sprite->pixelsPerUnit();
    const float kx = ts.x / is.x * density, ky = ts.y / is.y * density;
    const float rows = static_cast<float>(ih) * is.y / ts.y / density;
    const float columns = static_cast<float>(iw) * is.x / ts.x / density;
    const int ibpp = picture.format() == PixelFormat::RGB8 ? 3 : 4;
    const uint8_t* src = picture.raw().data();
    uint8_t* dst = out->rawMutable().data();
    for (int y = y0; static_cast<float>(y) < static_cast<float>(y0) + rows; ++y) {
        if (y < 0 || y >= out->height()) continue;
        const int iy = static_cast<int>(ky * static_cast<float>(y - y0));
        if (iy >= ih) continue;
        for (int c = 0; static_cast<float>(c) < columns; ++c) {
            const int x = x0 + c;
            // Parts of the item beyond the template's picture, on any side, are left out.
            if (x < 0 || x >= out->width()) continue;
            const int ix = static_cast<int>(kx * static_cast<float>(c));
            if (ix >= iw) continue;
            uint8_t* o = dst + (static_cast<size_t>(y) * out->width() + x) * 4;
            const uint8_t* q = src + (static_cast<size_t>(iy) * iw + ix) * ibpp;
            const Color b{fromByte(o[0]), fromByte(o[1]), fromByte(o[2]), fromByte(o[3])};
            const Color p{fromByte(q[0]), fromByte(q[1]), fromByte(q[2]), ibpp == 4 ? fromByte(q[3]) : 1.0f};
            const Color lay = multiplyMode ? multiply(b, p) : p;
            o[0] = toByte(b.r + (lay.r - b.r) * lay.a);
            o[1] = toByte(b.g + (lay.g - b.g) * lay.a);
            o[2] = toByte(b.b + (lay.b - b.b) * lay.a);
            o[3] = 255;
        }
    }
    return out;
}

}  // namespace gz
