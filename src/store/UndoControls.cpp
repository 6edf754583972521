/*
 * Turns the undo and redo keys and the bound methods into calls on the scene's facade, and keeps
 * both buttons in step with the history. Keys are handled before the buttons are refreshed, so a
 * step taken by key shows in the same frame.
 */
#include "store/UndoControls.h"

#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "toolkit/VelButton.h"

namespace gz {

void UndoControls::describe(TypeInfo<UndoControls>& t) {
    t.field("sharedManager", &UndoControls::sharedManager)
        .field("undoButton", &UndoControls::undoButton)
        .field("redoButton", &UndoControls::redoButton)
        .method("undo", &UndoControls::undo)
        .method("redo", &UndoControls::redo);
}

void UndoControls::undo() {
    if (sharedManager) sharedManager->undo();
}

void UndoControls::redo() {
    if (sharedManager) sharedManager->redo();
}

void UndoControls::onFrame() {
    if (!sharedManager) return;
    const InputState& in = engine().input();
    if (in.keyDown(Key::Undo)) undo();
    if (in.keyDown(Key::Redo)) redo();
    showState();
}

void UndoControls::showState() {
    Manager* m = sharedManager->manager.get();
    // An unchanged revision skips the button lookups. shownRevision_ starts at the largest
    // uint64_t while a new history starts at 0, so the first pass sets both buttons.
    if (!m || m->history.revision() == shownRevision_) return;
    shownRevision_ = m->history.revision();
    auto dim = [](Node* button, bool can) {
        if (!button) return;
        if (auto* b = button->get<VelButton>()) b->isEnabled = can;
    };
    dim(undoButton.get(), m->history.canUndo());
    dim(redoButton.get(), m->history.canRedo());
}

}  // namespace gz
