/*
 * Records an undo step when two looks at the composition differ. onFrame picks the moment, and
 * check has the items write their data to the store, reduces the store to a key and compares it
 * with key_, so the records are copied only when a baseline is taken or something changed. Taking
 * a step back or forth puts a snapshot into the store and reloads the scene. The static carried
 * outlives the component, so a later instance can continue from the last state.
 */
#include "workspace/WorkspaceHistory.h"

#include <memory>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "workspace/ItemContainer.h"

namespace gz {

std::shared_ptr<WorkspaceHistory::Carried> WorkspaceHistory::carried;

void WorkspaceHistory::describe(TypeInfo<WorkspaceHistory>& t) {
    t.field("sharedManager", &WorkspaceHistory::sharedManager)
        .field("itemContainer", &WorkspaceHistory::itemContainer)
        .method("check", &WorkspaceHistory::check);
}

WorkspaceHistory::Composition WorkspaceHistory::take(const Manager& m) {
    Composition c;
    for (const auto& [name, r] : m.textItems)
        if (r) c.texts[name] = *r;
    for (const auto& [name, r] : m.stickerItems)
        if (r) c.stickers[name] = *r;
    c.hasUsg = static_cast<bool>(m.usgItemData);
    if (c.hasUsg) c.usg = *m.usgItemData;
    c.usgImage = m.usgImageTexture;
    c.usgTemplate = m.usgTemplate;
    return c;
}

// Every record becomes a fresh shared copy, so later edits in the store cannot reach the snapshot,
// which its step may need again.
void WorkspaceHistory::put(Manager& m, const Composition& c) {
    m.textItems.clear();
    for (const auto& [name, r] : c.texts) m.textItems[name] = std::make_shared<TextItemData>(r);
    m.stickerItems.clear();
    for (const auto& [name, r] : c.stickers) m.stickerItems[name] = std::make_shared<StickerItemData>(r);
    m.usgItemData = c.hasUsg ? std::make_shared<UsgItemData>(c.usg) : nullptr;
    // The photo slot is emptied, never destroyed, by a deletion: the step still holds the picture.
    m.usgImageTexture = c.usgImage;
    m.setUsgTemplate(c.usgTemplate);
}

void WorkspaceHistory::onFrame() {
    ++frames_;
    const InputState& in = engine().input();
    if (frames_ < kSettleFrames || in.pointerHeld || !in.touches.empty()) return;
    if (in.pointerUp || !in.keysDown.empty() || frames_ % kCheckFrames == 0) check();
}

void WorkspaceHistory::check() {
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    if (!m || !itemContainer) return;
    // A step being taken back rebuilds the screen: these items no longer speak for the store.
    if (engine().scenes().pendingLoad()) return;
    std::string key;
    {
        // Writing the records back is how the state is read, not a change to save by itself.
        ProjectStore::Quiet quiet(m->project);
        itemContainer->sendAllItemDataToManager();
        key = ProjectStore::compositionKey(*m);
    }
    // The first look only sets the baseline. If the history's revision is unchanged and its scope
    // is not empty, the carried state serves, and the comparison below may find a step at once;
    // otherwise the current state serves and the keys match.
    if (!hasState_) {
        hasState_ = true;
        if (carried && carried->revision == m->history.revision() && !m->history.scope.empty()) {
            key_ = carried->key;
            state_ = carried->state;
        } else {
            key_ = key;
            state_ = take(*m);
        }
    }
    if (key == key_) {
        remember(*m);
        return;
    }
    Composition before = std::move(state_);
    Composition after = take(*m);
    key_ = std::move(key);
    state_ = after;
    // The closures hold the store and their own snapshots, not this component, which the reload
    // they start replaces.
    Manager* store = m;
    auto to = [store](const Composition& c) {
        put(*store, c);
        store->reloadScene();
        return true;
    };
    m->recordStep([to, before] { return to(before); }, [to, after] { return to(after); },
                  sizeof(Composition) * 2 + (before.texts.size() + before.stickers.size()) * 512);
    remember(*m);
}

void WorkspaceHistory::remember(const Manager& m) {
    if (!carried) carried = std::make_shared<Carried>();
    carried->revision = m.history.revision();
    // The revision is refreshed even when the composition is unchanged; the larger copy of the
    // state is skipped.
    if (carried->key == key_) return;
    carried->key = key_;
    carried->state = state_;
}

}  // namespace gz
