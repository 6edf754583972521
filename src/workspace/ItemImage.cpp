/*
 * Polls the node's renderer every frame, doing nothing while the renderer or the button is absent.
 */
#include "workspace/ItemImage.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

void ItemImage::describe(TypeInfo<ItemImage>& t) { t.field("saveButton", &ItemImage::saveButton); }

void ItemImage::onFrame() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer || !saveButton) return;
    const bool shows = static_cast<bool>(renderer->sprite);
    // Compares the button's own flag, so an inactive parent causes no repeated calls.
    if (shows != saveButton->activeSelf()) saveButton->setActive(shows);
}

}  // namespace gz
