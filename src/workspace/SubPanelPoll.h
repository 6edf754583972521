#pragma once
// The sub-panel poll the sticker and text items share: every selected entry of a panel's menu
// whose id differs from the item's current one is logged ("<old> id: <new>"), becomes current and
// is applied, in menu order, so with two entries selected the later one wins.

#include <string>

#include "platform/core/Log.h"
#include "toolkit/VelMenuBase.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

template <class Apply>
void pollNewSelections(Node* panel, std::string& current, Apply apply) {
    VelMenuBase* menu = WorkspaceItem::menuOf(panel);
    if (!menu) return;
    auto items = menu->getItems();
    if (!items) return;
    for (VelMenuItem* entry : *items) {
        if (!entry->selected || entry->id == current) continue;
        Log::line(current + " id: " + entry->id);
        current = entry->id;
        apply(*entry);
    }
}

}  // namespace gz
