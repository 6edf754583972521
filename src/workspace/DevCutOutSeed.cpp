/*
 * Makes an oval cut-out from the configured picture at start, stores it, and then opens the next
 * scene if one is named. The store is filled first so that the next scene finds the cut-out there.
 */
#include "workspace/DevCutOutSeed.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "store/SharedManager.h"

namespace gz {

void DevCutOutSeed::describe(TypeInfo<DevCutOutSeed>& t) {
    t.field("sharedManager", &DevCutOutSeed::sharedManager)
        .field("picture", &DevCutOutSeed::picture)
        .field("nextScene", &DevCutOutSeed::nextScene);
}

Ref<Picture> DevCutOutSeed::ovalCutOut(const Picture& source) {
    const int w = source.width(), h = source.height();
    Ref<Picture> out = Picture::create(w, h);
    std::vector<Color32> px = source.getPixels32();
    const float cx = w / 2.0f, cy = h / 2.0f, rx = w * 0.42f, ry = h * 0.46f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distance d is 1 on the oval's rim. Alpha is untouched up to d = 0.82, halved at 0.91
            // and zero from 1 outwards; multiplying keeps pixels that were already transparent so.
            const float keep = std::clamp((1.0f - d) / 0.18f, 0.0f, 1.0f);
            Color32& p = px[static_cast<size_t>(y) * w + x];
            p.a = static_cast<uint8_t>(p.a * keep);
        }
    out->setPixels32(px);
    out->apply();
    return out;
}

void DevCutOutSeed::onStart() {
    if (!sharedManager || !picture) return;
    sharedManager->setUsgImageTexture(ovalCutOut(*picture));
    if (!nextScene.empty()) sharedManager->runScene(nextScene);
}

}  // namespace gz
