#pragma once
// What a tap on a sticker entry does: adds the sticker, or, while the delete mode is on, deletes
// the user's sticker file behind the entry. A delete only ever touches a file directly inside the
// sticker folder; any other path is logged and left alone, and the delete event still fires.

#include <string>

#include "platform/core/Component.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

template <class T>
class TypeInfo;

class DeleteOrAddStickers : public Component {
public:
    Ref<Node> ActiveDelete;    // its active flag is the delete mode
    Ref<Node> DeactiveDelete;  // shown while the mode is off (switched by scene wiring)
    VelMenuItemUpdateEvent addStickerEvent;
    VelMenuItemUpdateEvent deleteStickerEvent;

    static void describe(TypeInfo<DeleteOrAddStickers>& t);

    void activateItemSticker(VelMenuItem* entry);

    // Whether `path` names an entry directly inside `folder`, after "..", "." and symbolic links
    // of the directories are resolved (the entry itself may be a link).
    static bool isInsideFolder(const std::string& path, const std::string& folder);

private:
    // The folder the scene's sticker loader reads (its `folderName`), the default one without a loader.
    std::string stickerFolder() const;
};

}  // namespace gz
