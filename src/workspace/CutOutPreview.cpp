/*
 * Polls the store each frame and rebuilds the sprite only when the picture reference differs from
 * the one last shown; a removed cut-out clears the sprite.
 */
#include "workspace/CutOutPreview.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

void CutOutPreview::describe(TypeInfo<CutOutPreview>& t) {
    t.field("sharedManager", &CutOutPreview::sharedManager).field("fitSize", &CutOutPreview::fitSize);
}

void CutOutPreview::onFrame() {
    if (!sharedManager) return;
    Ref<Picture> cut = sharedManager->getUsgImageTexture();
    auto* r = node()->get<SpriteRenderer>();
    if (!r || cut == shown) return;
    shown = cut;
    if (!cut) {
        r->setSprite(nullptr);
        return;
    }
    r->setSprite(Sprite::whole(cut));
    const float w = cut->width() / 100.0f, h = cut->height() / 100.0f;
    if (w <= 0 || h <= 0) return;
    // The smaller ratio wins: a 400 × 200 picture is 4 × 2 units, so a 1 × 1 box gives scale 0.25.
    const float s = std::min(fitSize.x / w, fitSize.y / h);
    transform().setLocalScale({s, s, 1});
}

}  // namespace gz
