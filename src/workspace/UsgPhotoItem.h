#pragma once
// The photo item: the user's cut-out laid over the ultrasound template. It is selected like the
// other items, takes opacity and a tint from the sub-panels, and is blended into the template by
// one of four blend filters ("normal", "1" Multiply, "2" Overlay, "3" Screen). Its placement,
// opacity and filter go to the store's photo record; the tint does not.
//
// There is exactly one, owned by the workspace scene; closing it only drops its selection.

#include <string>

#include "platform/render/SpriteRenderer.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

template <class T>
class TypeInfo;

class UsgPhotoItem : public WorkspaceItem {
public:
    Ref<Node> itemCloseButton;
    Ref<Node> scaleRotateButton;
    bool firstInit = false;
    bool isSetStartScale = false;
    float opacity = 1;

    static void describe(TypeInfo<UsgPhotoItem>& t);
    static UsgPhotoItem* itemActive() { return static_cast<UsgPhotoItem*>(slot(ItemKind::Photo)); }
    // The shader of a filter id, or none for an id outside the table.
    static const char* shaderForFilter(const std::string& id);
    // The Scan look's filter id; a new project's photo starts in it.
    static constexpr const char* kScanFilter = "4";

    void onStart() override;
    void onFrame() override;

    void setMouseDown() { selectItem(); }
    void unselected() { unselectItem(); }
    void removeItem() { dropSelectionForRemoval(); }
    void setOpacity(float o);
    void setFilter(std::string id);
    void setFilterFromEntry(VelMenuItem*) {}
    void reloadOpacity();
    // The tint and colour entry a record kept (alpha stays the opacity's).
    void restoreColour(const Color& colour, const std::string& id);
    void setDataToManager();

    const std::string& getCurrentFilter() const { return currentFilter; }
    const std::string& getCurrentColor() const { return currentColor; }

    ItemKind kind() const override { return ItemKind::Photo; }
    std::vector<Node*> handleNodes() const override { return {itemCloseButton.get(), scaleRotateButton.get()}; }
    std::string selectionColor() const override { return currentColor; }
    float selectionOpacity() const override { return opacity; }

private:
    SpriteRenderer* renderer();
    void pollColour();
    void pollOpacity();
    void pollFilter();

    Ref<SpriteRenderer> spriteRenderer;
    std::string currentColor = "color1";
    std::string currentFilter = "normal";
};

}  // namespace gz
