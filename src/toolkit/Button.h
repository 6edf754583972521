#pragma once
// The older button: needs no pointer hooks. Every frame it polls the pointer and asks the 2D point
// query what lies under it. It swaps to a selected sprite (or grows) while held over, and on a
// completed click fires its event and code callbacks and raises `activate` for one frame.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/CallbackList.h"

namespace gz {

template <class T>
class TypeInfo;

class Button : public Component {
public:
    // Code callbacks of a click; they receive the button's node.
    using Funct = CallbackList<Node*>;

    bool isEnabled = true;
    Ref<Sprite> selectedSprite;
    Vec2 normalScale{1, 1};
    Vec2 selectedScale{1.1f, 1.1f};
    float disableOpacity = 0.5f;
    // Some press that began on a collider is in progress; shared by every Button of the app.
    static bool isClickOnButton;
    // Carried in scene data only.
    std::vector<std::string> delegateParameter;
    Funct activateFunction;
    BoundEvent OnActivate;

    static void describe(TypeInfo<Button>& t);

    void setNormalSprite(Ref<Sprite> sprite) { normalSprite = sprite; }
    void setIsEnabled(bool enabled);
    void setActivate(bool value) { activate = value; }
    bool getActivate() const { return activate; }
    bool getSelected() const { return selected; }

    void onStart() override { init(); }
    void onActivate() override;
    void onDeactivate() override { frameStep(); }
    void onFrame() override { frameStep(); }

private:
    void init();
    void frameStep();
    void refreshLook();

    Vec2 baseScale{1, 1};
    Ref<Sprite> normalSprite;
    bool selected = false;
    bool activate = false;
    bool grab = false;
    Ref<SpriteRenderer> buttonRenderer;
    bool isInit = false;
};

}  // namespace gz
