/*
 * Polls the pointer and turns a press and a release over the same collider into a click. `grab`
 * means the press began on this button and lasts until release; `selected` means it currently
 * looks held. frameStep updates both and then refreshLook shows them, using the sprite and scale
 * that init stored beforehand.
 */
#include "toolkit/Button.h"

#include "platform/core/Log.h"
#include "platform/input/BoxCollider.h"
#include "platform/input/PointerDispatch.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

bool Button::isClickOnButton = false;

void Button::describe(TypeInfo<Button>& t) {
    t.field("isEnabled", &Button::isEnabled)
        .field("selectedSprite", &Button::selectedSprite)
        .field("normalScale", &Button::normalScale)
        .field("selectedScale", &Button::selectedScale)
        .field("disableOpacity", &Button::disableOpacity)
        .field("delegateParameter", &Button::delegateParameter)
        .field("OnActivate", &Button::OnActivate)
        .method("setNormalSprite", &Button::setNormalSprite)
        .method("setIsEnabled", &Button::setIsEnabled)
        .method("setActivate", &Button::setActivate);
}

// Called from onStart and onActivate, and only the first call counts. The scale must be read
// before the look changes it: reading 1.1 while held would make the next press grow to 1.21.
void Button::init() {
    if (isInit) return;
    isInit = true;
    buttonRenderer = node()->get<SpriteRenderer>();
    if (!buttonRenderer) Log::line("Button: no sprite renderer on " + node()->path());
    if (!node()->get<BoxCollider>()) Log::line("Button: no box collider on " + node()->path());
    if (buttonRenderer) normalSprite = buttonRenderer->sprite;
    const Vec3& s = transform().localScale();
    baseScale = {s.x, s.y};
}

void Button::onActivate() {
    init();
    activate = false;
    if (buttonRenderer) buttonRenderer->setSprite(normalSprite);
}

void Button::setIsEnabled(bool enabled) {
    // Cleared before frameStep runs below, so a release in this same frame cannot complete a
    // click.
    selected = false;
    isEnabled = enabled;
    if (normalSprite && buttonRenderer) buttonRenderer->setSprite(normalSprite);
    frameStep();
}

void Button::frameStep() {
    activate = false;
    if (isEnabled) {
        const InputState& in = engine().input();
        // Without a main camera there is no world point to test: the look stays as it is too.
        Viewpoint* view = engine().mainView();
        bool moved = in.motion.x != 0 || in.motion.y != 0;
        if (in.pointerDown || in.pointerUp || moved) {
            if (!view) return;
            BoxCollider* hit = engine().pointer().query(view->screenToWorld(in.pointer).xy());
            bool onThis = hit && hit->node() == node();
            if (in.pointerDown) {
                if (hit) isClickOnButton = true;
                if (!selected && !grab && onThis) selected = grab = true;
            } else if (in.pointerUp) {
                // onThis is tested again because `selected` survives a move onto another collider;
                // without it, a release over a neighbour would still click this button.
                if (selected && grab && onThis) {
                    // Wired listeners run before `activate` is raised, code callbacks after it.
                    // Both still see the button as selected, since the flags are cleared below.
                    OnActivate.invoke();
                    activate = true;
                    activateFunction(node());
                }
                selected = grab = isClickOnButton = false;
            } else if (grab) {
                // Over another collider the button keeps what it had.
                if (!hit)
                    selected = false;
                else if (onThis)
                    selected = true;
            }
        }
    }
    refreshLook();
}

void Button::refreshLook() {
    buttonRenderer = node()->get<SpriteRenderer>();
    if (buttonRenderer) {
        const Color c = buttonRenderer->color;
        // The alpha itself tells which look is showing: 1 is enabled, anything else disabled.
        // After a colour change the scale or sprite waits for the next call.
        if (isEnabled && c.a != 1.0f) {
            buttonRenderer->setColor(Color::white());
            return;
        }
        if (!isEnabled && c.a == 1.0f) {
            buttonRenderer->setColor({1, 1, 1, disableOpacity});
            return;
        }
    }
    if (!selectedSprite) {
        const Vec2& f = selected ? selectedScale : normalScale;
        // Computed from baseScale each time, so it never builds up: a base of 2 gives 2.2 while
        // held and 2 again after release, with the default factors.
        transform().setLocalScale({baseScale.x * f.x, baseScale.y * f.y, 1});
        return;
    }
    if (!buttonRenderer) return;
    const Ref<Sprite>& want = selected ? selectedSprite : normalSprite;
    buttonRenderer->setSprite(want);
}

}  // namespace gz
