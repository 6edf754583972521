#pragma once
// The keyboard's way through a screen: Tab and Shift+Tab move a focus ring over the controls that
// can be pressed right now (buttons, menu entries, sliders), in reading order, top row first and
// left to right within a row; Enter or Space presses the focused control by tapping its centre, so
// it behaves exactly as under a finger; the arrows move within a menu row or column and move a
// slider. A control counts only where a tap on its centre would reach it: a pop-up's catcher hides
// what lies under it, so the ring stays inside an open pop-up, and once the ring is in use a newly
// opened pop-up takes it at its first control; a new screen starts without focus.
//
// One lives on a node kept across scene loads (install()); keys typed into a text field are left
// to the field.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;
class Engine;
class VelMenuItem;
class VelSlider;

class VelKeyboardFocus : public Component {
public:
    static void describe(TypeInfo<VelKeyboardFocus>& t);

    // Adds the kept focus node to the engine's scene unless one is there.
    static void install(Engine& engine);
    static VelKeyboardFocus* current();
    static void resetStatics() { current_ = {}; }
    // The focused control takes the arrow keys (a menu entry or a slider): other arrow shortcuts
    // stand aside.
    static bool takesArrows();

    // The focused control's node, or none.
    Node* focused() const { return focused_.get(); }

    void onFrame() override;
    void onDeactivate() override;

    struct Target {
        Ref<Node> node;
        Ref<Node> group;  // the menu an entry belongs to
        Ref<VelSlider> slider;
        Rect screen;  // view pixels
    };
    // The controls a tap could reach now, in reading order.
    std::vector<Target> targets() const;

private:
    void move(const std::vector<Target>& all, int step);
    void moveInGroup(const std::vector<Target>& all, int dx, int dy);
    const Target* find(const std::vector<Target>& all) const;

    Ref<Node> focused_;
    std::string sceneName_;
    bool handOn_ = false;
    bool hadFocus_ = false;  // the focused control went away: the next control to appear takes the ring
    bool inUse_ = false;  // Tab was pressed since the start: the ring shows and follows screens
    static inline Ref<VelKeyboardFocus> current_;
};

}  // namespace gz
