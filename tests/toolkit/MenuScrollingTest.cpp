/*
 * Checks VelMenu rows and columns, the rows through simulated presses and drags, and the even
 * spacing done by ScrollingMenuHorizontal. The row helper builds a menu whose activate listener
 * appends each tapped entry's name to a list, so tests read taps from that list and marks from the
 * ActivateImage children. Gestures aim at world positions that depend on the layout, so a menu is
 * stepped before it gets pointer input.
 */
#include "MenuFixture.h"
#include "toolkit/ScrollingMenuHorizontal.h"
#include "toolkit/VelMenu.h"

namespace gz::test {

class MenuScrolling : public MenuFixture {
protected:
    // A row of three unit entries 0.5 apart in a collider `width` wide.
    VelMenu* row(float width) {
        // dropMenu finds the menu by this name between cases.
        Node* n = makeNode("Menu");
        n->add<BoxCollider>()->size = {width, 1};
        Node* container = n->createChild("Container");
        for (int i = 0; i < 3; ++i)
            container->createChild("Item" + std::to_string(i))->add<SpriteRenderer>()->setSprite(block({1, 1}));
        auto* m = n->add<VelMenu>();
        m->padding = 0.5f;
        m->scrolled = true;
        // Captures this, so the menu must not outlive the fixture. Names pile up in tap order
        // until a test clears them.
        m->itemActivateDelegate.listeners.push_back([this](Node* item) { tapped.push_back(item->name); });
        step();
        return m;
    }
    static int marks(Node* item) {
        int n = 0;
        // A destroyed mark can still be listed among the children, so it is skipped.
        for (auto& ch : item->children())
            if (!ch->isDestroyed() && ch->name == "ActivateImage") ++n;
        return n;
    }
    std::vector<std::string> tapped;
};

TEST_F(MenuScrolling, LaysOutTheRowAndClampsTheScroll) {
    struct Case {
        float width;
        std::vector<float> centres;
        float farLeft;  // container x after a long drag to the left
    };
    // Three unit entries and two gaps of 0.5 take 4 units. At width 4 nothing overflows; at width
    // 3 the first centre is -1.5 + 0.5 = -1 and the container can go 1 left.
    const Case cases[] = {{4, {-1.5f, 0, 1.5f}, 0}, {3, {-1, 0.5f, 2}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collider width " << c.width);
        VelMenu* m = row(c.width);
        EXPECT_EQ(m->getTotalSize().x, 4);
        Node* container = m->getContainer();
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(container->child(i)->transform.localPosition().x, c.centres[i]);

        shell->drag(screen({0, 0}), screen({1, 0.3f}), 4);
        step();
        EXPECT_EQ(localXY(container), Vec2(0, 0));  // never right of its start
        shell->drag(screen({1, 0}), screen({-1.4f, 0.3f}), 4);
        step();
        EXPECT_FLOAT_EQ(container->transform.localPosition().x, c.farLeft);
        EXPECT_EQ(container->transform.localPosition().y, 0);
        // Both drags travel too far to count as taps.
        EXPECT_TRUE(tapped.empty());
        dropMenu();
    }
}

TEST_F(MenuScrolling, TapReportsTheNodeAndMovesTheMark) {
    VelMenu* m = row(4);
    Ref<Sprite> ring = block({1.2f, 1.2f});
    m->imageWhenActive = ring;
    m->activateImageZ = -0.1f;
    Node* container = m->getContainer();

    tapAt({-1.5f, 0});
    tapAt({1.5f, 0.4f});
    EXPECT_EQ(tapped, (std::vector<std::string>{"Item0", "Item2"}));
    EXPECT_EQ(marks(container->child(0)), 0);
    // Stops here on failure, since the next lines use the mark without a null check.
    ASSERT_EQ(marks(container->child(2)), 1);
    Node* mark = container->child(2)->findChild("ActivateImage");
    EXPECT_EQ(mark->get<SpriteRenderer>()->sprite, ring);
    EXPECT_EQ(mark->transform.localPosition(), Vec3(0, 0, -0.1f));
    // The mark carries a SpriteRenderer as entries do, so a frame passes to see whether the menu
    // picks it up.
    step();
    EXPECT_EQ(m->getItems().size(), 3u);  // the mark is not an item

    m->activateType = VelMenu::ItemActivateType::AllItem;
    tapAt({1.5f, 0});
    tapAt({0, 0});
    EXPECT_EQ(marks(container->child(2)), 2);  // earlier marks stay, the same item gets another
    EXPECT_EQ(marks(container->child(1)), 1);
}

TEST_F(MenuScrolling, TapNeedsShortTravelUnlessScrollingIsOff) {
    VelMenu* m = row(3);
    struct Case {
        bool scrolled;
        float travel;
        bool tap;
    };
    // With scrolling on, the limit lies between 0.05 and 0.07 units, and leftward travel counts
    // too. With it off, travel of 0.9 still taps although the release is 0.4 past the edge of a
    // unit entry.
    const Case cases[] = {{true, 0.05f, true}, {true, -0.07f, false}, {true, 0.5f, false}, {false, 0.9f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scrolled " << c.scrolled << " travel " << c.travel);
        m->scrolled = c.scrolled;
        tapped.clear();
        // Starts right of the leftmost entry's centre, so a drag to the right is not swallowed by
        // the clamp at the start.
        Vec2 from = m->getContainer()->child(1)->transform.position().xy();
        gesture(from, from + Vec2{c.travel, 0});
        EXPECT_EQ(tapped.size(), c.tap ? 1u : 0u);
    }
}

TEST_F(MenuScrolling, ItemThatLosesItsPictureDropsOutAndTheRowCloses) {
    VelMenu* m = row(4);
    Node* container = m->getContainer();
    // The node stays in the container while the menu's item list drops it. The third entry then
    // lands at -1.5 + 1 + 0.5 = 0.
    container->child(1)->get<SpriteRenderer>()->setSprite(nullptr);
    step(2);
    ASSERT_EQ(m->getItems().size(), 2u);
    EXPECT_EQ(m->getItems()[1].get(), container->child(2));
    EXPECT_FLOAT_EQ(container->child(0)->transform.localPosition().x, -1.5f);
    EXPECT_FLOAT_EQ(container->child(2)->transform.localPosition().x, 0);  // moved up into the gap
}

TEST_F(MenuScrolling, ColumnStartsBelowTheTopEdge) {
    Node* n = makeNode("Menu");
    n->add<BoxCollider>()->size = {1, 4};
    Node* container = n->createChild("Container");
    for (int i = 0; i < 2; ++i)
        container->createChild("I" + std::to_string(i))->add<SpriteRenderer>()->setSprite(block({1, 1}));
    auto* m = n->add<VelMenu>();
    m->menuType = VelMenu::MenuType::Vertical;
    m->paddingType = VelMenu::MenuItemPaddingType::OnlyPaddingValue;
    m->padding = 1.5f;
    // The top edge 2, less this margin and half an entry, gives 1.25; the pitch of 1.5 puts the
    // next centre at -0.25.
    m->rangePadding = {0, 0.25f};
    step();
    EXPECT_EQ(localXY(container->child(0)), Vec2(0, 1.25f));
    EXPECT_EQ(localXY(container->child(1)), Vec2(0, -0.25f));
}

TEST_F(MenuScrolling, SpreadsRenderersEvenlyAlongX) {
    Node* n = makeNode("Spread");
    auto* spread = n->add<ScrollingMenuHorizontal>();
    Node* a = n->createChild("A");
    a->add<SpriteRenderer>();
    a->transform.setLocalPosition({5, 0.5f, -1});
    n->createChild("B")->add<SpriteRenderer>();
    step();
    // The spread replaces x; y and z keep their values.
    EXPECT_EQ(a->transform.localPosition(), Vec3(0, 0.5f, -1));
    EXPECT_EQ(n->findChild("B")->transform.localPosition().x, 1);

    spread->splitCount = 4;
    // Four units split four ways give slots 1 apart, at -1, 0, 1 and 2.
    spread->size = {4, 0};
    step();
    EXPECT_EQ(a->transform.localPosition().x, -1);
    EXPECT_EQ(n->findChild("B")->transform.localPosition().x, 0);

    // A hidden renderer keeps its slot, so showing it later moves nothing else.
    Node* hidden = n->createChild("Hidden");
    hidden->add<SpriteRenderer>();
    hidden->setActive(false);
    n->createChild("D")->add<SpriteRenderer>();
    step();
    EXPECT_EQ(hidden->transform.localPosition().x, 1);
    EXPECT_EQ(n->findChild("D")->transform.localPosition().x, 2);
}

}  // namespace gz::test
