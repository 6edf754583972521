/*
 * Lets the keyboard walk the controls on screen and work them. Once Tab has been used, each frame
 * collects the reachable controls in reading order, settles which one has focus, applies the
 * pressed key to it and places the ring. Focus is kept as a node handle while rectangles and kinds
 * are gathered afresh, so a control that closed or got covered is noticed by its absence from the
 * list.
 */
#include "toolkit/VelKeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/input/BoxCollider.h"
#include "platform/input/PointerDispatch.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TextInput.h"
#include "platform/scene/Engine.h"
#include "toolkit/Button.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelMenuItem.h"
#include "toolkit/VelSlider.h"

namespace gz {
namespace {

constexpr float kSliderStep = 0.05f;

// True when one node is the other or its ancestor, in either order; siblings are not related. This
// lets a collider on a child or parent of a control count as a hit on it.
bool related(const Node* a, const Node* b) {
    for (const Node* p = a; p; p = p->parent())
        if (p == b) return true;
    for (const Node* p = b; p; p = p->parent())
        if (p == a) return true;
    return false;
}

Rect screenRect(const Viewpoint& view, const Bounds& b) {
    const Vec2 lo = view.worldToScreen(b.min()), hi = view.worldToScreen(b.max());
    // Sorting the projected corners keeps width and height from going negative if the view swaps
    // them.
    const float x0 = std::min(lo.x, hi.x), y0 = std::min(lo.y, hi.y);
    return {x0, y0, std::max(lo.x, hi.x) - x0, std::max(lo.y, hi.y) - y0};
}

}  // namespace

void VelKeyboardFocus::describe(TypeInfo<VelKeyboardFocus>&) {}

void VelKeyboardFocus::install(Engine& engine) {
    // Repeated calls keep the existing instance while its node lives; the node itself survives
    // scene loads.
    if (current_ && current_->node()) return;
    Node* n = engine.scene().createNode("KeyboardFocus");
    n->setKeepOnLoad(true);
    current_ = n->add<VelKeyboardFocus>();
}

VelKeyboardFocus* VelKeyboardFocus::current() { return current_.get(); }

bool VelKeyboardFocus::takesArrows() {
    VelKeyboardFocus* f = current();
    if (!f || !f->focused_) return false;
    Node* n = f->focused_.get();
    return n->get<VelSlider>() || n->get<VelMenuItem>();
}

// Only the ring is cleared. The focus stays stored, so the ring can return when frames resume.
void VelKeyboardFocus::onDeactivate() { engine().setFocusRing(std::nullopt); }

std::vector<VelKeyboardFocus::Target> VelKeyboardFocus::targets() const {
    std::vector<Target> out;
    Viewpoint* view = engine().mainView();
    if (!view) return out;
    const float viewW = static_cast<float>(engine().screenWidth()), viewH = static_cast<float>(engine().screenHeight());
    // Reachable: on screen, and a tap on the centre would land on the control (or on the menu
    // that owns the entry), not on something over it.
    auto reachable = [&](const Rect& r, const Node* owner) {
        const Vec2 c = r.center();
        if (c.x < 0 || c.y < 0 || c.x > viewW || c.y > viewH || r.width <= 0 || r.height <= 0) return false;
        BoxCollider* hit = engine().pointer().query(view->screenToWorld(c).xy());
        return hit && related(hit->node(), owner);
    };
    engine().scene().forEachNode(
        [&](Node& n) {
            if (n.isDestroyed() || !n.activeInHierarchy()) return;
            // A usable menu entry is handled here and not also as a button; a disabled one falls
            // through to the collider test.
            if (auto* item = n.get<VelMenuItem>(); item && item->isActiveAndEnabled() && item->isEnable) {
                SpriteRenderer* sr = item->getSpriteRenderer();
                Node* menu = item->menuBase ? item->menuBase->node() : nullptr;
                if (!sr || !menu) return;
                Rect r = screenRect(*view, sr->bounds());
                if (reachable(r, menu)) out.push_back({Ref<Node>(&n), Ref<Node>(menu), {}, r});
                return;
            }
            auto* box = n.get<BoxCollider>();
            if (!box || !box->isActiveAndEnabled()) return;
            auto* velButton = n.get<VelButton>();
            auto* button = n.get<Button>();
            auto* slider = n.get<VelSlider>();
            const bool pressable = (velButton && velButton->isActiveAndEnabled() && velButton->isEnabled) ||
                                   (button && button->isActiveAndEnabled() && button->isEnabled) ||
                                   (slider && slider->isActiveAndEnabled());
            if (!pressable) return;
            Rect r = screenRect(*view, box->bounds());
            if (reachable(r, &n)) out.push_back({Ref<Node>(&n), {}, Ref<VelSlider>(slider), r});
        },
        false);
    // Rows from the top: a control whose centre lies within the first one's height shares its row.
    std::stable_sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return a.screen.yMax() > b.screen.yMax(); });
    // Screen y grows upward. If the first control spans y 100 to 150, one centred at 120 joins its
    // row and one centred at 90 starts the next. Each row is then ordered from left to right.
    for (size_t rowStart = 0; rowStart < out.size();) {
        const Rect& first = out[rowStart].screen;
        size_t rowEnd = rowStart + 1;
        while (rowEnd < out.size() && out[rowEnd].screen.center().y >= first.y) ++rowEnd;
        std::stable_sort(out.begin() + static_cast<long>(rowStart), out.begin() + static_cast<long>(rowEnd),
                         [](const Target& a, const Target& b) { return a.screen.x < b.screen.x; });
        rowStart = rowEnd;
    }
    return out;
}

// The result points into the list passed in, so it must not outlive that list.
const VelKeyboardFocus::Target* VelKeyboardFocus::find(const std::vector<Target>& all) const {
    for (auto& t : all)
        if (t.node.get() == focused_.get()) return &t;
    return nullptr;
}

void VelKeyboardFocus::move(const std::vector<Target>& all, int step) {
    if (all.empty()) return;
    const int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)].node.get() == focused_.get()) at = i;
    // Wraps both ways: with 3 controls, stepping -1 from 0 gives (-1 + 3) % 3 = 2. Without a
    // current focus, forward starts at 0 and backward at the last.
    int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    focused_ = all[static_cast<size_t>(next)].node;
}

void VelKeyboardFocus::moveInGroup(const std::vector<Target>& all, int dx, int dy) {
    const Target* at = find(all);
    if (!at || !at->group) return;
    // The nearest entry of the same menu in the arrow's direction.
    const Vec2 from = at->screen.center();
    const Target* best = nullptr;
    float bestDistance = 0;
    for (auto& t : all) {
        if (t.group.get() != at->group.get() || &t == at) continue;
        const Vec2 d = t.screen.center() - from;
        const float along = d.x * static_cast<float>(dx) + d.y * static_cast<float>(dy);
        if (along <= 0.5f) continue;
        const float across = std::abs(d.x * static_cast<float>(dy)) + std::abs(d.y * static_cast<float>(dx));
        // Sideways offset costs double, favouring entries straight ahead: 100 ahead and 0 aside
        // scores 100, while 60 ahead and 30 aside scores 120 and loses.
        const float distance = along + 2 * across;
        if (!best || distance < bestDistance) best = &t, bestDistance = distance;
    }
    if (best) focused_ = best->node;
}

void VelKeyboardFocus::onFrame() {
    const InputState& in = engine().input();
    // Keys typed into a field are the field's.
    const bool typing = TextInput::focusedCount() > 0;
    const bool tab = !typing && in.keyDown(Key::Tab);
    if (tab) inUse_ = true;
    // Until the first Tab no targets are gathered and no ring is set.
    if (!inUse_) return;

    const std::vector<Target> all = targets();
    // A new screen starts without focus: its first Tab lands on its first control (Shift+Tab: the
    // last). A focused control that went away on the same screen (a pop-up covers it or replaced
    // it) hands the ring to the first control of what is there now.
    if (engine().scene().name != sceneName_) {
        sceneName_ = engine().scene().name;
        focused_ = {};
        handOn_ = false;
        // Cleared so that the check below doesn't take the scene change for a vanished control and
        // focus something unasked.
        hadFocus_ = false;
    }
    // A destroyed control reads as none: what counts is that there was one.
    if (hadFocus_ && !find(all)) {
        focused_ = {};
        handOn_ = true;  // a pop-up in between may leave nothing to focus for some frames
    }
    if (tab) {
        move(all, in.keyHeld(Key::Shift) ? -1 : 1);
        // An explicit Tab settles the focus, so a pending hand-over is dropped.
        handOn_ = false;
    } else if (handOn_ && !all.empty()) {
        focused_ = all.front().node;
        handOn_ = false;
    }
    const Target* at = find(all);
    if (at && !typing) {
        if (in.keyDown(Key::Enter) || in.keyDown(Key::Space)) {
            // Sliders ignore Enter and Space; other controls get a tap at the same centre point
            // that was tested as reachable.
            if (!at->slider) engine().tapAt(at->screen.center());
        } else if (at->slider) {
            const float step = in.keyDown(Key::Right) ? kSliderStep : in.keyDown(Key::Left) ? -kSliderStep : 0;
            // Clamped to the ends: 0.98 plus 0.05 gives 1, not 1.03.
            if (step != 0) at->slider->setPercent(std::clamp(at->slider->percent + step, 0.0f, 1.0f));
        } else if (at->group) {
            if (in.keyDown(Key::Left)) moveInGroup(all, -1, 0);
            if (in.keyDown(Key::Right)) moveInGroup(all, 1, 0);
            if (in.keyDown(Key::Up)) moveInGroup(all, 0, 1);
            if (in.keyDown(Key::Down)) moveInGroup(all, 0, -1);
        }
        // An arrow may have moved the focus, so it is looked up again and the ring follows in the
        // same frame.
        at = find(all);
    }
    // Remembered for the next frame, which can then tell a control that vanished from never having
    // had one.
    hadFocus_ = at != nullptr;
    engine().setFocusRing(at ? std::optional<Rect>(at->screen) : std::nullopt);
}

}  // namespace gz
