#pragma once
// A bare workspace (tests/scenes/workspace/items.json) over the real item templates: the store is
// seeded in code, the scene is loaded, and the items are reached by name under the container.

#include <string>

#include "platform/render/SpriteRenderer.h"
#include "store/StoreFixture.h"
#include "support/Found.h"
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

    // A miss fails the test with what was missing (see support/Found.h); item() may find nothing.
    Node& items() { return found(scene().find("Items"), "the item container node \"Items\""); }
    ItemContainer& container() { return found(items().get<ItemContainer>(), "the ItemContainer on \"Items\""); }
    Node* item(const std::string& name) { return items().findChild(name); }
    Node& itemNode(const std::string& name) { return found(item(name), "item \"" + name + "\""); }
    StickerItem& sticker(const std::string& name) {
        return found(itemNode(name).get<StickerItem>(), "a StickerItem on \"" + name + "\"");
    }
    TextItem& text(const std::string& name) {
        return found(itemNode(name).get<TextItem>(), "a TextItem on \"" + name + "\"");
    }
    SpriteRenderer& renderer(const std::string& name) {
        return found(itemNode(name).get<SpriteRenderer>(), "a SpriteRenderer on \"" + name + "\"");
    }
    Node& node(const std::string& path) { return found(scene().find(path), "node \"" + path + "\""); }

    // Opens a sub-panel as its action entry would, and selects one of its entries.
    void pick(const std::string& panel, const std::string& id) {
        node("SubMenu").setActive(true);
        Node& p = node("SubMenu/" + panel);
        p.setActive(true);
        step();
        found(p.get<VelMenuBase>(), "a menu on panel \"" + panel + "\"").selectItemById(id);
        step();
    }
    void setSlider(float percent) {
        node("SubMenu").setActive(true);
        Node& opacity = node("SubMenu/Opacity");
        opacity.setActive(true);
        found(opacity.get<VelSlider>(), "the opacity slider").setPercent(percent);
        step();
    }
    // Leaves through the save wiring and comes back.
    void leaveAndComeBack() {
        container().sendAllItemDataToManager();
        enterWorkspace();
    }
    // The centre colour of a swatch entry's picture.
    Color swatch(const std::string& id) {
        SpriteRenderer& r =
            found(node("SubMenu/Color/Container/" + id).get<SpriteRenderer>(), "the swatch \"" + id + "\"");
        const Picture& p = found(r.sprite ? r.sprite->picture().get() : nullptr, "the picture of " + id);
        return p.getPixel(p.width() / 2, p.height() / 2);
    }
};

}  // namespace gz::test
