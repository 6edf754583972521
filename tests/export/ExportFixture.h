#pragma once
// The engine fixture plus a template on screen, the export component and ways to read back what was
// written: PNG files decoded, their colour type, the log.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/CatchImageFromScreenAndShare.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace gz::test {

class ExportFixture : public EngineFixture {
protected:
    // A picture of w x h pixels: the left half `left`, the right half `right`.
    static Ref<Picture> halves(int w, int h, Color32 left, Color32 right) {
        Ref<Picture> p = Picture::create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->setPixel32(x, y, x < w / 2 ? left : right);
        p->apply();
        return p;
    }

    // A node showing `picture` (100 pixels per unit) at `position`, scaled by `scale`.
    SpriteRenderer* addSprite(const std::string& name, Ref<Picture> picture, const Vec3& position, float scale = 1) {
        Node* n = makeNode(name, position);
        n->transform.setLocalScale({scale, scale, 1});
        auto* r = n->add<SpriteRenderer>();
        r->setSprite(Sprite::whole(picture));
        return r;
    }

    CatchImageFromScreenAndShare* addExporter(SpriteRenderer* background) {
        auto* e = makeNode("Export")->add<CatchImageFromScreenAndShare>();
        e->backgroundImage = background;
        e->imageName = "composition.png";
        return e;
    }

public:
    static std::vector<uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
protected:
    // The IHDR colour type: 2 is RGB, 6 is RGB with alpha.
    static int pngColourType(const std::string& path) {
        auto b = bytesOf(path);
        return b.size() > 25 ? b[25] : -1;
    }
    static Ref<Picture> decode(const std::string& path) { return Picture::decodePng(bytesOf(path), nullptr, true); }

    std::string galleryDir(const std::string& album = "Gramzel") const {
        return (dataDir / "Pictures" / album).string();
    }
};

}  // namespace gz::test
