#pragma once
// The real workspace scene with the project store seeded in code: a cut-out picture, sticker and
// text records. Items are reached by name; positions are world units (the container sits at the
// origin).

#include <string>

#include "platform/render/SpriteRenderer.h"
#include "store/StoreFixture.h"
#include "support/Found.h"
#include "workspace/ButtonScaleAndRotateForUsgImageItem.h"
#include "workspace/ItemContainer.h"
#include "workspace/UsgPhotoItem.h"
#include "workspace/WorkspaceItem.h"

namespace gz::test {

class WorkspaceFixture : public StoreFixture {
protected:
    void enterWorkspace() {
        loadScene("Workspace");
        step(2);
    }
    // An opaque picture of one colour (the cut-out or a sticker).
    static Ref<Picture> solid(int w, int h, Color32 c = {200, 120, 80, 255}) {
        Ref<Picture> p = Picture::create(w, h);
        std::vector<Color32> px(static_cast<size_t>(w) * h, c);
        p->setPixels32(px);
        p->apply();
        return p;
    }
    StickerItemRecord addSticker(const std::string& textureName, int w = 200, int h = 100) {
        Ref<Picture> p = solid(w, h, {30, 200, 90, 255});
        return store().addStickerItem(textureName, Sprite::whole(p), p, false);
    }

    // A miss fails the test with what was missing (see support/Found.h); item() may find nothing.
    Node& items() { return found(scene().find("Items"), "the item container node \"Items\""); }
    ItemContainer& container() { return found(items().get<ItemContainer>(), "the ItemContainer on \"Items\""); }
    Node* item(const std::string& name) { return items().findChild(name); }
    Node* photoNode() { return scene().find("UsgImageItem"); }
    UsgPhotoItem& photo() {
        return found(found(photoNode(), "the photo item node").get<UsgPhotoItem>(), "the UsgPhotoItem");
    }
    ButtonScaleAndRotateForUsgImageItem& photoHandle() {
        return found(found(photoNode(), "the photo item node").get<ButtonScaleAndRotateForUsgImageItem>(),
                     "the photo item's handle");
    }
    Node* node(const std::string& path) { return scene().find(path); }
    bool shown(const std::string& path) {
        Node* n = node(path);
        return n && n->activeInHierarchy();
    }
    static bool isActive(Node* n) { return n && n->activeSelf(); }

    void leaveAndComeBack() {
        container().sendAllItemDataToManager();
        enterWorkspace();
    }
};

}  // namespace gz::test
