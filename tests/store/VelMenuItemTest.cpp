/*
 * Checks how a menu entry swaps its sprite as it is selected and unselected, and when it asks its
 * menu for a new layout. The tests change the entry or its renderer and then step frames, since
 * the entry reacts during a frame and not at the assignment. The fixture leaves the menu unbound
 * and the selected sprite unset, so each test sets up just what it needs.
 */
#include "platform/render/SpriteRenderer.h"
#include "store/StoreFixture.h"
#include "toolkit/VelMenuItem.h"

namespace gz::test {

namespace {

// Stands in for a real menu and only counts layout requests, so a test can tell one request from
// one per frame.
class CountingMenu : public Component, public VelMenuView {
public:
    void updateView() override { ++layouts; }
    int layouts = 0;
};

}  // namespace

class MenuItem : public StoreFixture {
protected:
    void SetUp() override {
        // Must come first: the nodes below are created in the engine's scene, which this call sets
        // up.
        StoreFixture::SetUp();
        Node* menuNode = makeNode("Menu");
        menu = menuNode->add<CountingMenu>();
        Node* entry = menuNode->createChild("Entry");
        renderer = entry->add<SpriteRenderer>();
        item = entry->add<VelMenuItem>();
        normal = Sprite::whole(picture());
        chosen = Sprite::whole(picture());
        other = Sprite::whole(picture());
        renderer->setSprite(normal);
    }
    CountingMenu* menu = nullptr;
    SpriteRenderer* renderer = nullptr;
    VelMenuItem* item = nullptr;
    Ref<Sprite> normal, chosen, other;
};

TEST_F(MenuItem, WithoutASelectedSpriteTheEntryKeepsWhateverItIsGiven) {
    item->menuBase = Ref<Component>(menu);
    step();
    item->selected = true;
    renderer->setSprite(other);
    step();
    EXPECT_EQ(renderer->sprite, other);
    item->selected = false;
    step();
    EXPECT_EQ(renderer->sprite, other);
}

TEST_F(MenuItem, SelectionSwapsTheSpriteAndBringsTheFormerOneBack) {
    item->selectedSprite = chosen;
    step();
    EXPECT_EQ(renderer->sprite, normal) << "unbound and unselected: its own look stays";
    item->selected = true;
    step();
    EXPECT_EQ(renderer->sprite, chosen);
    item->selected = false;
    step();
    EXPECT_EQ(renderer->sprite, normal);
}

TEST_F(MenuItem, AMenuEntryThatHadNoPictureShowsNoneAgainAfterUnselect) {
    // Having no sprite is a look to be restored like any other, so the entry must not take the
    // empty value for nothing remembered and keep showing the selected sprite.
    renderer->setSprite(nullptr);
    item->menuBase = Ref<Component>(menu);
    item->selectedSprite = chosen;
    step();
    item->selected = true;
    step();
    EXPECT_EQ(renderer->sprite, chosen);
    item->selected = false;
    step();
    EXPECT_FALSE(renderer->sprite);
}

TEST_F(MenuItem, OnlyAPictureChangeByOtherCodeReLaysOutTheMenu) {
    item->selectedSprite = chosen;
    step();
    EXPECT_EQ(menu->layouts, 0) << "no menu has bound the entry yet";
    item->menuBase = Ref<Component>(menu);
    step();
    EXPECT_EQ(menu->layouts, 1) << "first sight of the entry's sprite";

    item->selected = true;
    // The second frame gives the entry a chance to mistake its own swap for a change made
    // elsewhere, which would raise the count above 1.
    step(2);
    item->selected = false;
    step(2);
    EXPECT_EQ(menu->layouts, 1) << "the entry's own swaps";

    renderer->setSprite(other);
    // Three frames but a single new layout, from 1 to 2: the change is reported once, not for as
    // long as the sprite differs.
    step(3);
    EXPECT_EQ(menu->layouts, 2);
    item->selected = true;
    step();
    item->selected = false;
    step();
    EXPECT_EQ(renderer->sprite, other) << "the new picture is the entry's normal look now";
}

TEST_F(MenuItem, AnEntryWithoutARendererGetsOne) {
    Node* bare = makeNode("Bare");
    auto* entry = bare->add<VelMenuItem>();
    // The renderer is looked for only after a frame has run, and the entry's accessor must return
    // the same one the node holds.
    step();
    EXPECT_NE(bare->get<SpriteRenderer>(), nullptr);
    EXPECT_EQ(entry->getSpriteRenderer(), bare->get<SpriteRenderer>());
}

}  // namespace gz::test
