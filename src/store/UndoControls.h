#pragma once
// Undo and redo on a working screen: the keys (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y in the window,
// `key undo` and `key redo` in scripts) and the header's two buttons, disabled (and dimmed) while
// there is nothing to take back or forth.

#include "platform/core/Component.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class UndoControls : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<Node> undoButton;
    Ref<Node> redoButton;

    static void describe(TypeInfo<UndoControls>& t);

    void onFrame() override;
    void undo();
    void redo();

private:
    void showState();
    uint64_t shownRevision_ = ~uint64_t(0);
};

}  // namespace gz
