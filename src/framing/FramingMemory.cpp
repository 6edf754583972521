/*
 * Keeps the photo's local position, local scale and ratio as one state, used both for the store
 * and for undo. remember writes the state to the manager, and restore applies it again when the
 * manager holds one for a photo. Each frame compares the current state with committed_, the last
 * one accounted for, and records a step when they differ and no finger or pointer is down.
 * Whatever applies a state from here must also set committed_, or the next frame takes it for a
 * new gesture.
 */
#include "framing/FramingMemory.h"

#include "framing/Drag.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

void FramingMemory::describe(TypeInfo<FramingMemory>& t) {
    t.field("sharedManager", &FramingMemory::sharedManager)
        .field("adjustFrame", &FramingMemory::adjustFrame)
        .field("ratioMenu", &FramingMemory::ratioMenu)
        .method("remember", &FramingMemory::remember)
        .method("restore", &FramingMemory::restore);
}

FramingMemory::State FramingMemory::current() const {
    const Transform& t = transform();
    return {t.localPosition(), t.localScale(), adjustFrame ? adjustFrame->adjustType : AdjustType::a1t1};
}

void FramingMemory::apply(const State& s) {
    transform().setLocalPosition(s.position);
    transform().setLocalScale(s.scale);
    // Only the ratio's value is set here; the menu's selected flags are brought into line below,
    // so that one item at most matches by name.
    if (adjustFrame) adjustFrame->adjustType = s.ratio;
    const AdjustRatio* ratio = findAdjustRatio(s.ratio);
    if (ratioMenu && ratio)
        if (auto items = ratioMenu->getItems())
            for (VelMenuItem* item : *items) item->selected = item->nodeName() == ratio->id;
    // A drag in progress must not pull the photo back to where it was anchored.
    if (auto* drag = node()->get<Drag>()) drag->resetTouch();
}

void FramingMemory::remember() {
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    if (!m) return;
    const State s = current();
    m->framing = {true, s.position, s.scale, static_cast<int32_t>(s.ratio)};
    m->project.changed();
}

void FramingMemory::restore() {
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    if (!m || !m->framing.kept || !m->getFramingPhoto()) return;
    State s = current();
    s.position = m->framing.photoPosition;
    s.scale = m->framing.photoScale;
    // A stored number that matches no known ratio is ignored, and the current ratio stays.
    if (findAdjustRatio(static_cast<AdjustType>(m->framing.adjustType)))
        s.ratio = static_cast<AdjustType>(m->framing.adjustType);
    apply(s);
    committed_ = s;
    // Marks the baseline as taken, so the restored state does not become an undo step and the
    // first frame does not replace it.
    settled_ = true;
    restored_ = true;
}

void FramingMemory::onFrame() {
    const InputState& in = engine().input();
    const State now = current();
    // The first frame only takes the baseline, so the placement made before it cannot be undone as
    // if it were a gesture.
    if (!settled_) {
        settled_ = true;
        committed_ = now;
        return;
    }
    // One step per gesture: only once every finger is off the screen.
    if (in.pointerHeld || !in.touches.empty() || now == committed_) return;
    Manager* m = sharedManager ? sharedManager->manager.get() : nullptr;
    const State before = committed_;
    // Moved on even without a manager, so an unrecorded change is not compared again on later
    // frames.
    committed_ = now;
    if (!m) return;
    Ref<FramingMemory> self(this);
    // Undo and redo share this, each with its own copy of a state. It returns false when the
    // component reference is empty.
    auto to = [self](State s) {
        if (!self) return false;
        self->apply(s);
        self->committed_ = s;
        return true;
    };
    m->recordStep([to, before] { return to(before); }, [to, now] { return to(now); });
}

}  // namespace gz
