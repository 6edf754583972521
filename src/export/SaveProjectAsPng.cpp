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
    Ref<Picture> rotated = rotate(*itemImage->sprite->picture(), angle);
    item.setRotation(Quat::identity());
    copy = itemImage->sprite;
    if (angle != 0) itemImage->sprite = Sprite::whole(rotated);
    else rotated->destroy();

    const bool multiplyMode = specialFilters && specialFilters->getFilterType() == SpecialFilters::FilterType::Multiply;
    Ref<Picture> result = composite(multiplyMode);
    exporting::writeDataFile(Services::current().files->appDataPath(), kFileName, result->encodePng(),
                             "the composited project");
    result->destroy();

    if (itemImage->sprite != copy) {
        Ref<Sprite> shown = itemImage->sprite;
        itemImage->sprite = copy;
        shown->destroy();
        if (rotated) rotated->destroy();
    }
    item.setLocalRotation(Quat::fromAngleZ(angle));
    Resources::sweep();
}

Ref<Picture> SaveProjectAsPng::composite(bool multiplyMode) const {
    const Picture& background = *backgroundImage->sprite->picture();
    const Picture& picture = *itemImage->sprite->picture();
    Ref<Picture> out = Picture::create(background.width(), background.height(), PixelFormat::RGBA8, false);
    out->setPixels32(background.getPixels32());
    out->apply();

    const Bounds tb = backgroundImage->bounds(), ib = itemImage->bounds();
    const Vec3 tp = backgroundImage->transform().position(), ip = itemImage->transform().position();
    const float sx = ((ip.x - ib.size.x * 0.5f) - (tp.x - tb.size.x * 0.5f)) / tb.size.x;
    const float sy = ((ip.y - ib.size.y * 0.5f) - (tp.y - tb.size.y * 0.5f)) / tb.size.y;
    const int x0 = static_cast<int>(sx * static_cast<float>(out->width()));
    const int y0 = static_cast<int>(sy * static_cast<float>(out->height()));

    const Vec3 ts = backgroundImage->transform().localScale(), is = itemImage->transform().localScale();
    const int iw = picture.width(), ih = picture.height();
    const float kx = ts.x / is.x, ky = ts.y / is.y;
    const float rows = static_cast<float>(ih) * is.y / ts.y, columns = static_cast<float>(iw) * is.x / ts.x;
    for (int y = y0; static_cast<float>(y) < static_cast<float>(y0) + rows; ++y) {
        for (int c = 0; static_cast<float>(c) < columns; ++c) {
            const int x = x0 + c;
            // Parts of the item beyond the template's picture, on any side, are left out.
            if (x < 0 || y < 0 || x >= out->width() || y >= out->height()) continue;
            const int ix = static_cast<int>(kx * static_cast<float>(c));
            const int iy = static_cast<int>(ky * static_cast<float>(y - y0));
            if (ix >= iw || iy >= ih) continue;
            const Color b = out->getPixel(x, y);
            const Color p = picture.getPixel(ix, iy);
            const Color lay = multiplyMode ? multiply(b, p) : p;
            out->setPixel(x, y, {b.r + (lay.r - b.r) * lay.a, b.g + (lay.g - b.g) * lay.a, b.b + (lay.b - b.b) * lay.a, 1});
        }
    }
    out->apply();
    return out;
}

}  // namespace gz
