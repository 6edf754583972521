#pragma once
// The desktop's keys on the workspace, for the selected item and never while a text is being typed
// into: Delete removes it, Ctrl+D duplicates a sticker, the arrows nudge it (unless the keyboard
// focus is on a menu or slider, which takes them), + and - scale it. The back key (Escape) first
// drops the selection and only goes back when nothing is selected.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;
class ItemContainer;

class WorkspaceKeys : public Component {
public:
    Ref<ItemContainer> itemContainer;
    BoundEvent backEvent;  // what the back key does with nothing selected

    static void describe(TypeInfo<WorkspaceKeys>& t);

    void onFrame() override;
    // Bound to the scene's back key.
    void back();
};

}  // namespace gz
