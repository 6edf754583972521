#pragma once
// One entry of a toolkit menu: keeps the entry's sprite in step with its selection and tells the
// owning menu to lay itself out again when other code gives the entry a new picture. Handlers
// receive it when a menu fires and read its id, path, selected flag, node name and sprite.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelMenuItemEvents.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;

// What an entry needs of the menu that owns it: a re-layout. Menus implement it.
class VelMenuView {
public:
    virtual void updateView() = 0;
    // A re-layout in the routine phase of this frame, once however many entries ask (`owner` is the
    // menu's component): a page of thousands of entries getting their pictures lays out once, not
    // once per entry.
    void updateViewThisFrame(Component& owner);

protected:
    ~VelMenuView() = default;

private:
    uint64_t layoutFrame_ = UINT64_MAX;  // the frame a re-layout was last asked for
};

class VelMenuItem : public Component {
public:
    // The owning menu (a component implementing VelMenuView); set when the menu binds the entry.
    Ref<Component> menuBase;
    std::string id;
    std::string path;  // file of the picture the entry stands for
    // Shown while selected; none switches sprite swapping off.
    Ref<Sprite> selectedSprite;
    bool selected = false;
    bool isEnable = true;
    VelMenuItemUpdateEvent itemActivateEvent;         // a tap selected this entry
    VelMenuItemUpdateEvent disableItemActivateEvent;  // a tap hit this entry while disabled

    static void describe(TypeInfo<VelMenuItem>& t);

    void onStart() override { upkeep(); }
    void onFrame() override { upkeep(); }

    // A picture change by other code (the renderer's sprite differs from the one last seen) makes
    // the owning menu lay itself out again.
    void checkIfSpriteChange();

    SpriteRenderer* getSpriteRenderer() const { return spriteRenderer.get(); }
    // The sprite the entry shows now (none without a renderer).
    Ref<Sprite> sprite() const;

private:
    void upkeep();
    // Records a new picture; true when there was one.
    bool noteSpriteChange();
    void cacheRenderer();
    void swapForSelection();

    Ref<SpriteRenderer> spriteRenderer;
    Ref<Sprite> normalSprite;
    Ref<Sprite> previousSprite;
};

// Adds VelMenuItem to the registry (called from the toolkit's registration).
void registerMenuItemTypes(TypeRegistry& registry);

}  // namespace gz
