#pragma once
// A bare workspace (tests/scenes/workspace/items.json) over the real item templates: the store is
// seeded in code, the scene is loaded, and the items are reached by name under the container.

#include <string>

#include "platform/render/SpriteRenderer.h"
#include "store/StoreFixture.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelSlider.h"
#include "workspace/ItemContainer.h"
#include "workspace/StickerItem.h"
#include "workspace/TextItem.h"

namespace gz::test {

class ItemsFixture : public StoreFixture {
protected:
    void enterWorkspace() { loadScene("workspace/items"); }

    // What a sticker menu entry hands the store: a name, its picture and whether it carries the
    // colour marker.
    StickerItemRecord addStickerRecord(const std::string& textureName, bool colourMarker = false, int w = 100,
                                       int h = 50) {
        Ref<Picture> p = Picture::create(w, h);
        std::vector<Color32> px(static_cast<size_t>(w) * h, Color32{30, 200, 90, 255});
        p->setPixels32(px);
        p->apply();
        return store().addStickerItem(textureName, Sprite::whole(p), p, colourMarker);
    }

    ItemContainer& container() { return *scene().find("Items")->get<ItemContainer>(); }
    Node* item(const std::string& name) { return scene().find("Items")->findChild(name); }
    StickerItem& sticker(const std::string& name) { return *item(name)->get<StickerItem>(); }
    TextItem& text(const std::string& name) { return *item(name)->get<TextItem>(); }
    SpriteRenderer& renderer(const std::string& name) { return *item(name)->get<SpriteRenderer>(); }

    // Opens a sub-panel as its action entry would, and selects one of its entries.
    void pick(const std::string& panel, const std::string& id) {
        Node* sub = scene().find("SubMenu");
        sub->setActive(true);
        Node* p = sub->findChild(panel);
        p->setActive(true);
        step();
        p->get<VelMenuBase>()->selectItemById(id);
        step();
    }
    void setSlider(float percent) {
        Node* sub = scene().find("SubMenu");
        sub->setActive(true);
        sub->findChild("Opacity")->setActive(true);
        sub->findChild("Opacity")->get<VelSlider>()->setPercent(percent);
        step();
    }
    // Leaves through the save wiring and comes back.
    void leaveAndComeBack() {
        container().sendAllItemDataToManager();
        enterWorkspace();
    }
    // The centre colour of a swatch entry's picture.
    Color swatch(const std::string& id) {
        Node* e = scene().find("SubMenu/Color/Container/" + id);
        const Ref<Picture>& p = e->get<SpriteRenderer>()->sprite->picture();
        return p->getPixel(p->width() / 2, p->height() / 2);
    }
};

}  // namespace gz::test
