/*
 * Reads the keys once a frame and applies them to the item the container reports as selected.
 * Delete and Ctrl+D end the frame's handling, whereas a nudge and a scaling can both happen in one
 * frame. The back key comes in separately through back, which needs no frame update.
 */
#include "workspace/WorkspaceKeys.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TextInput.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelKeyboardFocus.h"
#include "workspace/ItemContainer.h"
#include "workspace/StickerItem.h"
#include "workspace/WorkspaceItem.h"

namespace gz {
namespace {

constexpr float kNudge = 0.05f;     // world units an arrow moves the item (a few pixels)
constexpr float kScaleStep = 1.1f;  // what + grows the item by, and - shrinks it by

}  // namespace

void WorkspaceKeys::describe(TypeInfo<WorkspaceKeys>& t) {
    t.field("itemContainer", &WorkspaceKeys::itemContainer)
        .field("backEvent", &WorkspaceKeys::backEvent)
        .method("back", &WorkspaceKeys::back);
}

void WorkspaceKeys::onFrame() {
    if (!itemContainer) return;
    WorkspaceItem* item = itemContainer->selectedItem();
    if (!item) return;
    // Keys typed into a text field edit the text.
    if (TextInput::focusedCount() > 0) return;
    const InputState& in = engine().input();
    if (in.keyDown(Key::Delete)) {
        itemContainer->removeSelectedItem();
        return;
    }
    if (in.keyHeld(Key::Control) && in.keyDown(Key::D)) {
        // For a text or photo the shortcut does nothing, but it still ends the handling here.
        if (auto* sticker = item->node()->get<StickerItem>()) sticker->duplicate();
        return;
    }
    Transform& t = item->node()->transform;
    if (!VelKeyboardFocus::takesArrows()) {
        // Opposite arrows cancel out, and Right with Up gives (0.05, 0.05), a diagonal move.
        const Vec2 step{(in.keyDown(Key::Right) ? kNudge : 0.0f) - (in.keyDown(Key::Left) ? kNudge : 0.0f),
                        (in.keyDown(Key::Up) ? kNudge : 0.0f) - (in.keyDown(Key::Down) ? kNudge : 0.0f)};
        if (step != Vec2{}) t.setLocalPosition(t.localPosition() + Vec3{step, 0});
    }
    // Shrinking divides by the same step, so + then - returns to the former size: 1.1 times 1/1.1
    // is 1. With both pressed, + wins.
    const float factor = in.keyDown(Key::Plus) ? kScaleStep : in.keyDown(Key::Minus) ? 1 / kScaleStep : 1;
    if (factor != 1) {
        const Vec3 s = t.localScale();
        t.setLocalScale({s.x * factor, s.y * factor, s.z});
    }
}

void WorkspaceKeys::back() {
    if (itemContainer && itemContainer->selectedItem()) {
        itemContainer->unselectAllItem();
        return;
    }
    backEvent.invoke();
}

}  // namespace gz
