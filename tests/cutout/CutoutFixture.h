#pragma once
// The engine fixture plus the project store, a facade on it, a main camera, and pictures whose
// pixels tell where they came from.

#include <vector>

#include "platform/io/Assets.h"
#include "platform/render/Camera.h"
#include "store/Manager.h"
#include "store/SharedManager.h"
#include "support/EngineFixture.h"

namespace gz::test {

class CutoutFixture : public EngineFixture {
public:
    Manager& store() { return *static_cast<Manager*>(AppObjects::find("Manager")); }

    SharedManager* makeFacade() {
        auto* facade = makeNode("Store")->add<SharedManager>();
        facade->manager = &store();
        return facade;
    }

    // Pixel (x, y) of a tracer picture: its coordinates in red and green, opaque.
    static Color32 code(int x, int y) {
        return {static_cast<uint8_t>(x & 255), static_cast<uint8_t>(y & 255),
                static_cast<uint8_t>((x >> 8) * 16 + (y >> 8)), 255};
    }
    static Ref<Picture> tracer(int w, int h, PixelFormat format = PixelFormat::RGBA8) {
        Ref<Picture> p = Picture::create(w, h, format);
        std::vector<Color32> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[static_cast<size_t>(x + y * w)] = code(x, y);
        p->setPixels32(px);
        p->apply();
        return p;
    }

    static std::vector<uint8_t> alphas(const Picture& p) {
        std::vector<uint8_t> out;
        for (const Color32& c : p.getPixels32()) out.push_back(c.a);
        return out;
    }
};

}  // namespace gz::test
