#pragma once
// The workspace in a window with room for two phone-shaped columns side by side: the scan and its
// items keep their column, the tools (`sideNodes`: the action menus, their sub-panels and the
// bottom bar's buttons) move into a second column beside it, raised by `sideLift`, `spanNodes` (the
// top bar, the backdrop) widen to cover both, and `oneColumnNodes` (the bottom bar behind the
// buttons) show only in the one-column layout. The camera turns to look at the pair, so nothing of the
// composition moves in the world and what the store keeps is the same in both layouts. A narrower
// window (a phone) keeps the one-column layout; a resize switches between the two.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class WorkspaceColumns : public Component {
public:
    std::vector<Ref<Node>> sideNodes;
    std::vector<Ref<Node>> spanNodes;
    std::vector<Ref<Node>> oneColumnNodes;
    float sideLift = 0;

    static void describe(TypeInfo<WorkspaceColumns>& t);

    void onStart() override;
    void onFrame() override;

    bool twoColumns() const { return twoColumns_; }

private:
    // True when the window is at least two phone columns wide.
    bool roomForTwo() const;
    void layOut(bool two);

    bool twoColumns_ = false;
    float columnWidth_ = 0;  // world units the side column was placed with
};

}  // namespace gz
