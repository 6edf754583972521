#include "workspace/WorkspaceKeys.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TextInput.h"
#include "platform/scene/Engine.h"
#include "workspace/ItemContainer.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

void WorkspaceKeys::describe(TypeInfo<WorkspaceKeys>& t) {
    t.field("itemContainer", &WorkspaceKeys::itemContainer)
        .field("backEvent", &WorkspaceKeys::backEvent)
        .method("back", &WorkspaceKeys::back);
}

void WorkspaceKeys::onFrame() {
    if (!itemContainer || !engine().input().keyDown(Key::Delete)) return;
    WorkspaceItem* item = itemContainer->selectedItem();
    if (!item) return;
    // Delete inside a text being typed edits the text.
    if (auto* input = item->node()->get<TextInput>(); input && input->focused()) return;
    itemContainer->removeSelectedItem();
}

void WorkspaceKeys::back() {
    if (itemContainer && itemContainer->selectedItem()) {
        itemContainer->unselectAllItem();
        return;
    }
    backEvent.invoke();
}

}  // namespace gz
