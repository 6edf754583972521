/*
 * Cuts a picture into a 2 x 2 grid of tile sprites at start, then lowers the tiles' alpha wherever
 * the pointer presses. The start step fixes the working picture, the tile size and the box. Each
 * press or drag turns the pointer's world position into a working-picture pixel through that box,
 * and the brush maps every pixel of the dab to a tile and a place in it. Only the tile pictures
 * change; the working picture then serves for its size alone.
 */
#include "cutout/SplitAndMaskedImage.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"

namespace gz {

void SplitAndMaskedImage::describe(TypeInfo<SplitAndMaskedImage>& t) {
    t.field("source", &SplitAndMaskedImage::source).field("diameter", &SplitAndMaskedImage::diameter);
}

// For a 5 x 5 source the result is 4 x 4, made of source columns 0 to 3 and rows 1 to 4.
Ref<Picture> SplitAndMaskedImage::evenCopy(const Picture& src) {
    const int w = src.width() - src.width() % 2, h = src.height() - src.height() % 2;
    Ref<Picture> out = Picture::create(w, h, PixelFormat::RGBA8, false);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) out->setPixel32(j, i, src.getPixel32(j, i + 1));
    out->apply();
    return out;
}

Ref<Picture> SplitAndMaskedImage::tilePicture(int k) const {
    if (k < 0 || k >= static_cast<int>(objectParts.size()) || !objectParts[k]) return {};
    auto* renderer = objectParts[k]->get<SpriteRenderer>();
    return renderer && renderer->sprite ? renderer->sprite->picture() : Ref<Picture>();
}

void SplitAndMaskedImage::onStart() {
    if (!source) {
        Log::line("SplitAndMaskedImage: no picture to split");
        return;
    }
    // An even-sized source is used directly, without a copy, which is fine because the brush
    // writes to the tiles and not to this picture.
    texture = (source->width() % 2 || source->height() % 2) ? evenCopy(*source) : source;
    const int w = texture->width(), h = texture->height();
    tileWidth = w / 2;
    tileHeight = h / 2;
    if (tileWidth <= 0 || tileHeight <= 0) return;
    const int tw = tileWidth, th = tileHeight;

    const int tiles = splitCount * splitCount;
    textureParts.assign(tiles, std::vector<Color>(static_cast<size_t>(tw) * th));
    const std::vector<Color> pixels = texture->getPixels();
    for (int y = 0; y < h; ++y) {
        // Picture rows count from the bottom but tiles from the top, so y is flipped to pick the
        // tile row and flipped back inside the tile. With h = 4 and th = 2, y = 0 gives yt = 3,
        // row 1 and ty = 0: the bottom row of a bottom tile.
        const int yt = (h - 1) - y;
        const int row = yt / th;
        for (int x = 0; x < w; ++x) {
            const int col = x / tw;
            const int ty = th - 1 - (yt - th * row);
            textureParts[col + row * splitCount][static_cast<size_t>(x - tw * col) + static_cast<size_t>(ty) * tw] =
                pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * w];
        }
    }

    objectParts.clear();
    for (int k = 0; k < tiles; ++k) {
        Node* n = node()->createChild(std::to_string(k + 1));
        Ref<Picture> tile = Picture::create(tw, th, PixelFormat::RGBA8, false);
        tile->wrap = WrapMode::Clamp;
        tile->setPixels(textureParts[k]);
        tile->apply();
        n->add<SpriteRenderer>()->setSprite(Sprite::whole(tile));
        objectParts.emplace_back(n);
    }

    // Measured before the node's scale is halved below; the tile offsets and the box size both
    // build on this full-size value.
    const Vec3 s = objectParts[0]->get<SpriteRenderer>()->bounds().size;
    const Vec2 place[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int k = 0; k < tiles; ++k) objectParts[k]->transform.setLocalPosition({place[k].x * s.x, place[k].y * s.y, 0});

    BoxCollider* b = node()->getOrAdd<BoxCollider>();
    b->size = {2 * s.x, 2 * s.y};
    b->offset = {0, 0};
    box = b;
    transform().setLocalScale({0.5f, 0.5f, 1});
}

void SplitAndMaskedImage::dabAtPointer() {
    if (!box || !texture) return;
    const Engine& e = engine();
    Viewpoint* view = e.mainView();
    if (!view || !e.input().pointerHeld) return;
    const Vec2 p = view->screenToWorld(e.input().pointer).xy();
    const Vec3 n = transform().position();
    const Bounds b = box->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    // The fraction across the box, 0 at its left edge and 1 at its right. Outside the box it
    // leaves that range, and brush() drops the pixels that fall off the picture.
    const float u = (p.x - (n.x - b.size.x * 0.5f)) / b.size.x;
    const float v = (p.y - (n.y - b.size.y * 0.5f)) / b.size.y;
    brush(static_cast<int>(u * static_cast<float>(texture->width())),
          static_cast<int>(v * static_cast<float>(texture->height())));
}

void SplitAndMaskedImage::brush(int centreX, int centreY) {
    if (!texture || tileWidth <= 0 || tileHeight <= 0 || objectParts.size() < 4) return;
    const int w = texture->width(), h = texture->height();
    const int tw = tileWidth, th = tileHeight;
    const int r = diameter / 2;
    const Vec2 centre{static_cast<float>(centreX), static_cast<float>(centreY)};
    Ref<Picture> tiles[4] = {tilePicture(0), tilePicture(1), tilePicture(2), tilePicture(3)};
    // All four tiles must be there before any pixel changes, so a dab is never left half painted.
    for (const auto& tile : tiles)
        if (!tile) return;
    PixelRect touched[4];

    for (int y = centreY - r; y < centreY + r; ++y) {
        for (int x = centreX - r; x < centreX + r; ++x) {
            if (y < 0 || x < 0 || x >= w || y >= h) continue;
            if ((y - centreY) * (y - centreY) + (x - centreX) * (x - centreX) > r * r) continue;
            const long long index = x + static_cast<long long>(y) * w;
            if (index < 0 || index >= static_cast<long long>(w) * h) continue;
            // The alpha limit grows with distance from the centre. With diameter 10 it is -0.35 at
            // the centre, 0 at 3.5 pixels and 0.15 at the rim, 5 pixels out.
            const float target =
                distance(centre, {static_cast<float>(x), static_cast<float>(y)}) / static_cast<float>(diameter) - 0.35f;
            const int col = x / tw, rowFromBottom = y / th;
            // y / th counts tile rows from the bottom while the tile order starts at the top: for
            // a splitCount of 2, bottom row 0 becomes tiles 2 and 3.
            const int k = col + (splitCount - 1 - rowFromBottom) * splitCount;
            const int tx = x - tw * col, ty = y - th * rowFromBottom;
            Color c = tiles[k]->getPixel(tx, ty);
            // Alpha is only ever lowered, so the soft rim of a later dab can't bring back what an
            // earlier one rubbed out.
            if (!(c.a > target)) continue;
            c.a = target;
            tiles[k]->setPixel(tx, ty, c);
            touched[k] = touched[k].united({tx, ty, 1, 1});
        }
    }
    for (int k = 0; k < 4; ++k) tiles[k]->apply(touched[k]);
}

}  // namespace gz
