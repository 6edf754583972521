#pragma once
// Menus built in code under a camera of orthographic size 5 on the 540 x 960 screen, with entries of
// given world sizes, and pointer gestures given in world units.

#include <string>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelMouseDelta.h"

namespace gz::test {

class MenuFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        addCamera(5);
    }

    // A plain sprite of this world size (100 pixels per unit).
    static Ref<Sprite> block(Vec2 size) {
        Ref<Picture> pic =
            Picture::create(static_cast<int>(size.x * 100 + 0.5f), static_cast<int>(size.y * 100 + 0.5f));
        return Sprite::whole(pic);
    }

    // A menu node "Menu" with a collider of `colliderSize` and a "Container" holding one entry per
    // size, named "Item0", "Item1", ...; the menu component is added last, which builds the rest.
    template <class M>
    M* makeMenu(Vec2 colliderSize, const std::vector<Vec2>& itemSizes, Vec3 position = {}) {
        Node* menu = makeNode("Menu", position);
        menu->add<BoxCollider>()->size = colliderSize;
        Node* container = menu->createChild("Container");
        for (size_t i = 0; i < itemSizes.size(); ++i) {
            Node* item = container->createChild("Item" + std::to_string(i));
            item->add<SpriteRenderer>()->setSprite(block(itemSizes[i]));
        }
        return menu->add<M>();
    }

    // Removes the menu made last, so a table of cases can build a fresh one per case.
    void dropMenu() {
        if (Node* n = scene().find("Menu")) n->destroy();
        step();
    }

    static Node* item(VelMenuBase* menu, size_t i) { return menu->getContainer()->child(i); }
    static VelMenuItem* entry(VelMenuBase* menu, size_t i) { return item(menu, i)->get<VelMenuItem>(); }

    Vec2 screen(Vec2 world) const { return shell->worldToScreen(world); }

    // Press at `from`, one drag step to `to`, release there.
    void gesture(Vec2 from, Vec2 to) {
        shell->press(screen(from));
        step();
        shell->moveTo(screen(to));
        step();
        shell->release(screen(to));
        step();
    }
    void tapAt(Vec2 world) { gesture(world, world); }

    static Vec2 localXY(Node* n) { return n->transform.localPosition().xy(); }
};

}  // namespace gz::test
