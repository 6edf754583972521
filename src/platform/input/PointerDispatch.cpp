/*
 * Turns each frame's pointer state into hook calls on the components that share a node with a box
 * collider. dispatch converts the pointer to world space, picks a collider with query, updates
 * hover_ and then press_, and has send call the hooks. query starts from the exact hits of
 * queryAll and adds the enlarged area of small targets. Both fields change before the matching
 * hooks run, so a hook that asks hovered() or pressed() sees the new state.
 */
#include "platform/input/PointerDispatch.h"

#include <algorithm>
#include <cmath>

#include "platform/input/BoxCollider.h"
#include "platform/scene/Engine.h"

namespace gz {

std::vector<BoxCollider*> PointerDispatch::queryAll(const Vec2& world) const {
    struct Hit {
        BoxCollider* c;
        float z;
        size_t order;
    };
    std::vector<Hit> hits;
    size_t order = 0;
    engine_.scene().forEachNode(
        [&](Node& n) {
            // Counts nodes, not colliders, so two colliders on one node tie here and the stable
            // sort leaves them in component order.
            ++order;
            for (auto& comp : n.components()) {
                auto* c = dynamic_cast<BoxCollider*>(comp.get());
                if (c && c->isActiveAndEnabled() && c->containsWorld(world)) hits.push_back({c, c->worldZ(), order});
            }
        },
        false);
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.z != b.z) return a.z < b.z;
        return a.order > b.order;
    });
    std::vector<BoxCollider*> out;
    for (auto& h : hits) out.push_back(h.c);
    return out;
}

BoxCollider* PointerDispatch::query(const Vec2& world) const {
    auto all = queryAll(world);
    BoxCollider* front = all.empty() ? nullptr : all.front();
    Viewpoint* view = engine_.mainView();
    // Without a view the minimum size has no world length, so just the exact hit counts.
    if (!view) return front;
    // The least target size in world units: the view maps x and y alike.
    const float minSide = std::abs(view->screenToWorld({kMinTargetPoints * engine_.pixelsPerPoint(), 0}).x -
                                   view->screenToWorld({0, 0}).x);
    // A press right on a small target is that target's.
    if (front) {
        const Bounds b = front->bounds();
        if (b.size.x < minSide || b.size.y < minSide) return front;
    }
    BoxCollider* best = nullptr;
    float bestGap = 0, bestZ = 0;
    engine_.scene().forEachNode(
        [&](Node& n) {
            for (auto& comp : n.components()) {
                auto* c = dynamic_cast<BoxCollider*>(comp.get());
                if (!c || c == front || !c->isActiveAndEnabled()) continue;
                const Bounds b = c->bounds();
                const Vec2 half{std::max(b.size.x, minSide) * 0.5f, std::max(b.size.y, minSide) * 0.5f};
                // A box large enough both ways gains no extra area, and queryAll has already
                // tested its real extent.
                if (b.size.x >= minSide && b.size.y >= minSide) continue;
                const Vec2 d{std::abs(world.x - b.center.x), std::abs(world.y - b.center.y)};
                if (d.x > half.x || d.y > half.y) continue;
                const float z = c->worldZ();
                // A small target takes the press from the exact hit only with a smaller z; at
                // equal z the exact hit keeps it.
                if (front && z >= front->worldZ()) continue;
                // How far the point is outside the collider's own box.
                const float gap = std::hypot(std::max(0.0f, d.x - b.size.x * 0.5f), std::max(0.0f, d.y - b.size.y * 0.5f));
                // With minSide 44 and a box 20 wide, a point level with the centre and 15 to its
                // right passes (15 <= 22) with a gap of 15 - 10 = 5. Equal gaps go to the smaller
                // z.
                if (!best || gap < bestGap || (gap == bestGap && z < bestZ)) best = c, bestGap = gap, bestZ = z;
            }
        },
        false);
    return best ? best : front;
}

void PointerDispatch::send(BoxCollider* target, Hook hook) {
    if (!target || !target->isActiveAndEnabled()) return;
    std::vector<Component*> comps;
    for (auto& c : target->node()->components())
        if (c->isActiveAndEnabled()) comps.push_back(c.get());
    std::stable_sort(comps.begin(), comps.end(),
                     [](Component* a, Component* b) { return a->pointerHookOrder() < b->pointerHookOrder(); });
    // A hook may disable or destroy components later in the list, so they are held as Refs and
    // checked again before each call.
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (hook) {
            case Hook::Enter: c->onPointerEnter(); break;
            case Hook::Exit: c->onPointerExit(); break;
            case Hook::Begin: c->onPressBegin(); break;
            case Hook::Drag: c->onPressDrag(); break;
            case Hook::End: c->onPressEnd(); break;
        }
    }
}

void PointerDispatch::dispatch(const InputState& in) {
    Viewpoint* view = engine_.mainView();
    if (!view || !in.pointerPresent) return;
    Vec2 world = view->screenToWorld(in.pointer).xy();
    bool wasPressing = static_cast<bool>(press_);

    Ref<BoxCollider> over(query(world));
    if (over.get() != hover_.get()) {
        Ref<BoxCollider> old = hover_;
        hover_ = over;
        if (old) send(old.get(), Hook::Exit);
        if (over) send(over.get(), Hook::Enter);
    }
    if (in.pointerDown) {
        press_ = over;
        if (press_) send(press_.get(), Hook::Begin);
    } else if (wasPressing && in.pointerHeld) {
        // send ignores a null target, which covers press_ having been emptied by a hover hook
        // earlier in this call.
        send(press_.get(), Hook::Drag);
    }
    // A press and release within one frame give Begin and then End in the same call, with no Drag
    // between.
    if (in.pointerUp && press_) {
        Ref<BoxCollider> ended = press_;
        press_ = nullptr;
        send(ended.get(), Hook::End);
    }
}

// Forgets both colliders without sending Exit or End.
void PointerDispatch::reset() {
    hover_ = nullptr;
    press_ = nullptr;
}

}  // namespace gz
