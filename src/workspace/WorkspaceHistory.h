#pragma once
// Undo and redo in the workspace. Whenever the composition settles (a finger lifted, or a moment
// after typing), its items, photo and template are compared with the last state taken; a difference
// is one step: adding, deleting, moving, scaling, turning, flipping, recolouring, fading or blending
// an item, a text edit, a layer move, a template change. A step keeps the composition's records
// (small values; pictures by reference), and taking it back or forth puts those records into the
// store and rebuilds the workspace from them, as coming back to the screen does.

#include <map>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "store/ItemData.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;
class ItemContainer;

class WorkspaceHistory : public Component {
public:
    // Frames between two looks while nothing is pressed; a text typed within them is one step.
    static constexpr int kCheckFrames = 20;
    // The workspace builds its items over its first frames; the first look waits for them.
    static constexpr int kSettleFrames = 3;

    Ref<SharedManager> sharedManager;
    Ref<ItemContainer> itemContainer;

    static void describe(TypeInfo<WorkspaceHistory>& t);

    void onFrame() override;
    // Compares the composition with the last state now, recording a step when it changed.
    void check();

    struct Composition {
        std::map<std::string, TextItemData> texts;
        std::map<std::string, StickerItemData> stickers;
        bool hasUsg = false;
        UsgItemData usg;
        Ref<Picture> usgImage;
        std::string usgTemplate;
    };
    static Composition take(const Manager& m);
    static void put(Manager& m, const Composition& c);

    // The last state taken, kept across visits while the history goes on unchanged, so a change
    // made elsewhere (a sticker added in the library) is a step of the next visit.
    struct Carried {
        std::string key;
        Composition state;
        uint64_t revision = 0;
    };
    static std::shared_ptr<Carried> carried;

private:
    void remember(const Manager& m);
    int frames_ = 0;
    bool hasState_ = false;
    std::string key_;
    Composition state_;
};

}  // namespace gz
