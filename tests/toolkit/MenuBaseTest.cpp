/*
 * Taps and drags on menus built by the fixture and checks which entry is selected, which events
 * fire and which helper nodes the menu adds. A menu keeps its entries as children of a container.
 * Its per-frame upkeep gives them item components, marks and badges, so tests step after changing
 * a field and before looking at the nodes. A tap goes from the pointer to a hit test over the
 * entries, then to the selection, then to the item's event and the menu's. The row and column
 * menus add layout, while the base menu leaves entries where they are.
 */
#include <optional>

#include "MenuFixture.h"
#include "toolkit/TestMenuScript.h"
#include "toolkit/VelDelegateTouch.h"
#include "toolkit/VelMenuHorizontal.h"
#include "toolkit/VelMenuVertical.h"

namespace gz::test {

// Collects the fired events as text, so that one comparison covers which came, how often and in
// what order.
class MenuBase : public MenuFixture {
protected:
    // Three unit entries 0.5 apart, centred on the origin: a row at x -1.5, 0, 1.5 or a column at
    // y 1.5, 0, -1.5. The content fits, so the container never moves.
    VelMenuHorizontal* row() {
        auto* m = makeMenu<VelMenuHorizontal>({4, 1}, {{1, 1}, {1, 1}, {1, 1}});
        // Three unit entries and two gaps of 0.5 take up exactly the 4 units of the collider. The
        // step afterwards applies the new padding.
        m->padding = 0.5f;
        step();
        return m;
    }
    VelMenuVertical* column() {
        auto* m = makeMenu<VelMenuVertical>({1, 4}, {{1, 1}, {1, 1}, {1, 1}});
        m->padding = 0.5f;
        step();
        return m;
    }
    // Records "item:<name>" and "menu:<name>" for the activate events, in firing order.
    void record(VelMenuBase* m) {
        m->activateItemEvent.listeners.push_back([this](VelMenuItem* i) { events.push_back("menu:" + i->nodeName()); });
        m->disableItemActivateEvent.listeners.push_back(
            [this](VelMenuItem* i) { events.push_back("menuDisabled:" + i->nodeName()); });
        m->checkItemEvent.listeners.push_back([this](VelMenuItem* i) { events.push_back("check:" + i->nodeName()); });
        m->uncheckItemEvent.listeners.push_back(
            [this](VelMenuItem* i) { events.push_back("uncheck:" + i->nodeName()); });
        // There is no list before the first upkeep and the optional is not checked here, so the
        // menu must have been stepped first, as row() does. Keeping it in a variable holds the
        // list alive for the whole loop. Entries added later get no recorder.
        auto items = m->getItems();
        for (VelMenuItem* i : *items) {
            i->itemActivateEvent.listeners.push_back(
                [this](VelMenuItem* it) { events.push_back("item:" + it->nodeName()); });
            i->disableItemActivateEvent.listeners.push_back(
                [this](VelMenuItem* it) { events.push_back("itemDisabled:" + it->nodeName()); });
        }
    }
    std::vector<std::string> events;
};

// The bound is 0.06 along the scrolled axis, tested just below and just above on both sides of
// zero. Travel across that axis does not count: in the row case the pointer ends 0.8 above the
// centre, outside the unit entry, and the tap still selects it.
TEST_F(MenuBase, TapOrScrollByTravelAlongTheScrolledAxis) {
    struct Case {
        const char* name;
        bool vertical;
        Vec2 travel;
        bool tap;
    };
    const Case cases[] = {
        {"row, short move right", false, {0.059f, 0}, true},
        {"row, short move left", false, {-0.059f, 0}, true},
        {"row, just past the bound right", false, {0.061f, 0}, false},
        {"row, just past the bound left", false, {-0.061f, 0}, false},
        {"row, long move across the unscrolled axis", false, {0.01f, 0.8f}, true},
        {"column, short move down", true, {0, -0.059f}, true},
        {"column, just past the bound up", true, {0, 0.061f}, false},
        {"column, long move across the unscrolled axis", true, {0.8f, 0.02f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new menu for each case, so no selection is carried over from the one before.
        dropMenu();
        VelMenuBase* m = c.vertical ? static_cast<VelMenuBase*>(column()) : static_cast<VelMenuBase*>(row());
        Vec2 centre = item(m, 1)->transform.position().xy();
        // Every case presses at this point, so a wrong layout ends the test here instead of
        // failing later for a confusing reason.
        ASSERT_EQ(centre, Vec2(0, 0));
        gesture(centre, centre + c.travel);
        EXPECT_EQ(entry(m, 1)->selected, c.tap);
        EXPECT_FALSE(entry(m, 0)->selected);
    }
}

// A tap clears the other entries, including one selected directly through its field. The item's
// own event comes before the menu's.
TEST_F(MenuBase, TapSelectsOneItemAndFiresItemThenMenuEvent) {
    VelMenuHorizontal* m = row();
    record(m);
    entry(m, 2)->selected = true;
    tapAt({-1.5f, 0});
    tapAt({0, 0});
    tapAt({0, 0});  // the selected one again: still selected, fires again
    EXPECT_FALSE(entry(m, 0)->selected);
    EXPECT_TRUE(entry(m, 1)->selected);
    EXPECT_FALSE(entry(m, 2)->selected);
    std::vector<std::string> want{"item:Item0", "menu:Item0", "item:Item1", "menu:Item1", "item:Item1", "menu:Item1"};
    EXPECT_EQ(events, want);

    tapAt({3.5f, 0});  // on the collider's far side, no entry there
    EXPECT_TRUE(entry(m, 1)->selected);
    EXPECT_EQ(events.size(), want.size());
}

// In check mode a tap flips one entry and leaves the others, so Item2 stays selected throughout.
// The exact event list also shows that check and uncheck replace the usual activate events.
TEST_F(MenuBase, CheckItemsTogglesOnlyTheTappedItemAndLogsThroughBoundCalls) {
    VelMenuHorizontal* m = row();
    m->checkItems = true;
    record(m);
    entry(m, 0)->id = "red";
    entry(m, 2)->selected = true;
    Node* listener = makeNode("Listener");
    auto* script = listener->add<TestMenuScript>();
    // Binds the script's method by name. If the name were not found, the log checks below would
    // have nothing to look at, so the test stops.
    ASSERT_TRUE(m->checkItemEvent.addCall(script, "itemCheck"));
    ASSERT_TRUE(m->uncheckItemEvent.addCall(script, "itemUncheck"));

    tapAt({-1.5f, 0});
    EXPECT_TRUE(entry(m, 0)->selected);
    tapAt({-1.5f, 0});
    EXPECT_FALSE(entry(m, 0)->selected);
    EXPECT_TRUE(entry(m, 2)->selected);
    EXPECT_EQ(events, (std::vector<std::string>{"check:Item0", "uncheck:Item0"}));
    // The logged state is the new one: the entry is changed before the event fires.
    EXPECT_TRUE(Log::contains("Check - Id: red, selected: True"));
    EXPECT_TRUE(Log::contains("Uncheck - Id: red, selected: False"));
}

// A disabled entry answers with its own pair of events, item first, and the tap does not clear the
// selection held by another entry.
TEST_F(MenuBase, DisabledItemFiresDisableEventsAndKeepsSelection) {
    VelMenuHorizontal* m = row();
    record(m);
    entry(m, 0)->selected = true;
    entry(m, 1)->isEnable = false;
    tapAt({0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"itemDisabled:Item1", "menuDisabled:Item1"}));
    EXPECT_TRUE(entry(m, 0)->selected);
    EXPECT_FALSE(entry(m, 1)->selected);

    m->checkItems = true;  // checking does not reach disabled entries either
    tapAt({0, 0});
    EXPECT_FALSE(entry(m, 1)->selected);
}

// The two start flags are requests: the upkeep carries them out and clears them. When both are
// set, disabling wins. The mark takes its sprite and position from the entry's state but its scale
// from one shared setting, and alpha drops to 0.5 only when the entry is disabled and the opacity
// rule is on.
TEST_F(MenuBase, EnableRequestsMarksAndOpacity) {
    struct Case {
        const char* name;
        bool enableOnStart, disableOnStart, opacityForDisable;
        bool enabled;
        float alpha;
    };
    const Case cases[] = {
        {"enable request", true, false, true, true, 1.0f},
        {"disable request", false, true, true, false, 0.5f},
        {"both requests disable", true, true, true, false, 0.5f},
        {"disabled without the opacity rule keeps full alpha", false, true, false, false, 1.0f},
    };
    Ref<Sprite> on = block({0.2f, 0.2f}), off = block({0.3f, 0.3f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropMenu();
        VelMenuHorizontal* m = row();
        // These fields are set after row() has already stepped, so the marks exist by now and the
        // next step has to update them.
        m->enableMarkSprite = on;
        m->disableMarkSprite = off;
        m->enableMarkPosition = {0.1f, 0.2f, -0.1f};
        m->disableMarkPosition = {-0.3f, 0, -0.1f};
        m->scaleMarkPosition = {2, 2, 1};
        m->opacityForDisable = c.opacityForDisable;
        m->itemsEnableOnStart = c.enableOnStart;
        m->itemsDisableOnStart = c.disableOnStart;
        step();
        EXPECT_FALSE(m->itemsEnableOnStart);
        EXPECT_FALSE(m->itemsDisableOnStart);
        for (size_t i = 0; i < 3; ++i) {
            Node* mark = item(m, i)->findChild("Mark");
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(entry(m, i)->isEnable, c.enabled);
            EXPECT_EQ(mark->get<SpriteRenderer>()->sprite, c.enabled ? on : off);
            EXPECT_EQ(mark->transform.localPosition(), c.enabled ? m->enableMarkPosition : m->disableMarkPosition);
            EXPECT_EQ(mark->transform.localScale(), Vec3(2, 2, 1));
            EXPECT_EQ(item(m, i)->get<SpriteRenderer>()->color, Color(1, 1, 1, c.alpha));
        }
    }
}

// The upkeep looks the mark up by name before making one. Without that, each of the extra frames
// would add another child.
TEST_F(MenuBase, EveryItemGetsAMarkNodeEvenWithoutMarkSprites) {
    VelMenuHorizontal* m = row();
    for (size_t i = 0; i < 3; ++i) {
        Node* mark = item(m, i)->findChild("Mark");
        ASSERT_NE(mark, nullptr);
        EXPECT_FALSE(mark->get<SpriteRenderer>()->sprite);
    }
    step(3);
    EXPECT_EQ(item(m, 0)->childCount(), 1u);  // found again, not duplicated
}

TEST_F(MenuBase, HitBoxByCollideTypeAndLastHitWins) {
    // Two unit entries overlapping: Item0 at (0, 0), Item1 at (0.5, 0.3); collider 4 x 3. The base
    // menu does no layout, so the entries stay where they are put.
    auto* m = makeMenu<VelMenuBase>({4, 3}, {{1, 1}, {1, 1}});
    // Item0 now covers -0.5 to 0.5 on both axes, and Item1 covers 0 to 1 in x and -0.2 to 0.8 in
    // y.
    item(m, 1)->transform.setLocalPosition({0.5f, 0.3f, 0});
    step();
    using CT = VelMenuBase::CollideType;
    struct Case {
        CT type;
        Vec2 press;
        int expected;  // entry index, -1 for none
    };
    // The menu's width or height replaces the entry's own on one axis, and the other axis still
    // decides. At (1.9, -0.4) y lies below Item1's -0.2, so Item0 is hit. At (1.9, 0.7) it lies
    // above Item0's 0.5, so Item1 is. At (1.5, 0) with the menu's height, x is outside both
    // entries and nothing is hit.
    const Case cases[] = {
        {CT::ItemRender, {0.25f, 0.1f}, 1},  // in both: the later entry wins
        {CT::ItemRender, {-0.4f, -0.4f}, 0},
        {CT::ItemRender, {-0.5f, 0.5f}, 0},  // corner: edges count
        {CT::ItemRender, {1.2f, 0}, -1},
        {CT::WidthFromMenuSize, {1.9f, -0.4f}, 0},
        {CT::WidthFromMenuSize, {1.9f, 0.7f}, 1},
        {CT::HeightFromMenuSize, {-0.4f, 1.4f}, 0},
        {CT::HeightFromMenuSize, {0.9f, -1.0f}, 1},
        {CT::HeightFromMenuSize, {1.5f, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " at " << c.press.x << ","
                                        << c.press.y);
        m->collideType = c.type;
        // Without this a miss would leave the previous case's entry selected and look like a hit.
        m->unselectAllItems();
        tapAt(c.press);
        EXPECT_EQ(entry(m, 0)->selected, c.expected == 0);
        EXPECT_EQ(entry(m, 1)->selected, c.expected == 1);
    }
}

// The badge is a child node that exists only while its entry is selected. Moving the selection
// removes it from the old entry and gives the new one its own.
TEST_F(MenuBase, CheckSpriteFollowsSelection) {
    VelMenuHorizontal* m = row();
    Ref<Sprite> check = block({0.3f, 0.3f});
    m->checkSprite = check;
    m->checkPosition = {0.3f, 0.3f, -0.2f};
    tapAt({-1.5f, 0});
    Node* badge = item(m, 0)->findChild("CheckSprite");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->get<SpriteRenderer>()->sprite, check);
    EXPECT_EQ(badge->transform.localPosition(), m->checkPosition);
    EXPECT_EQ(item(m, 1)->findChild("CheckSprite"), nullptr);

    tapAt({1.5f, 0});
    EXPECT_EQ(item(m, 0)->findChild("CheckSprite"), nullptr);
    EXPECT_NE(item(m, 2)->findChild("CheckSprite"), nullptr);

    m->checkSprite = nullptr;  // switches the upkeep off: nothing is added or removed any more
    m->unselectAllItems();
    step();
    EXPECT_NE(item(m, 2)->findChild("CheckSprite"), nullptr);
}

// The menu is built while inactive, so no upkeep has run and there is no list yet, which differs
// from an empty list. Once it is active, entries come depth first: A, then Nested inside it, then
// C.
TEST_F(MenuBase, GetItemsOrderSkipsInactiveAndIsNoneBeforeTheFirstUpkeep) {
    Node* menuNode = makeNode("Menu");
    menuNode->setActive(false);
    auto* m = menuNode->add<VelMenuBase>();
    EXPECT_FALSE(m->getItems().has_value());
    m->unselectAllItems();  // no container: nothing happens, nothing breaks
    m->selectItemById("x");

    menuNode->add<BoxCollider>()->size = {4, 3};
    Node* container = menuNode->createChild("Container");
    for (const char* name : {"A", "B", "C"})
        container->createChild(name)->add<SpriteRenderer>()->setSprite(block({1, 1}));
    // Gets its item component by hand because it is not a direct child of the container. The
    // direct children receive theirs from the upkeep.
    container->child(0)->createChild("Nested")->add<VelMenuItem>();
    container->child(1)->transform.setLocalPosition({1.5f, 0, 0});
    container->child(1)->setActive(false);
    menuNode->setActive(true);  // activation runs the upkeep at once
    step();

    auto items = m->getItems();
    ASSERT_TRUE(items.has_value());
    std::vector<std::string> names;
    for (VelMenuItem* i : *items) names.push_back(i->nodeName());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Nested", "C"}));

    tapAt({1.5f, 0});  // where the inactive B stands
    // B carries an item component although it is inactive and absent from the list, which is why
    // it can be read here. The hit test has to pass over it.
    EXPECT_FALSE(container->child(1)->get<VelMenuItem>()->selected);
}

// Selects by id without a tap. Two entries share "blue" and both are selected, so this path does
// not keep the selection to one entry.
TEST_F(MenuBase, SelectItemByIdMarksEveryMatchAndNothingElse) {
    VelMenuHorizontal* m = row();
    entry(m, 0)->id = "blue";
    entry(m, 1)->id = "Blue";
    entry(m, 2)->id = "blue";
    m->selectItemById("green");
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(entry(m, i)->selected);
    m->selectItemById("blue");
    EXPECT_TRUE(entry(m, 0)->selected);
    EXPECT_FALSE(entry(m, 1)->selected);  // ordinal comparison
    EXPECT_TRUE(entry(m, 2)->selected);
}

// The node already has a relay with a callback of its own. The menu takes over that relay instead
// of adding a second, and assigns its slots, which drops the earlier callback.
TEST_F(MenuBase, BuildsContainerDragAndRelayAndReplacesRelaySlots) {
    Node* menuNode = makeNode("Menu", {0, 0, -0.5f});
    int stale = 0;
    auto* relay = menuNode->add<VelDelegateTouch>();
    relay->onMouseDownDelegate += [&stale] { ++stale; };
    auto* m = menuNode->add<VelMenuHorizontal>();
    step();
    Node* container = m->getContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->name, "Container");
    EXPECT_EQ(container->transform.localPosition(), Vec3(0, 0, -0.5f));
    ASSERT_NE(container->get<VelDragg>(), nullptr);
    EXPECT_TRUE(container->get<VelDragg>()->local);
    EXPECT_NE(container->get<VelMouseDelta>(), nullptr);
    EXPECT_NE(menuNode->get<BoxCollider>(), nullptr);
    EXPECT_EQ(menuNode->getAll<VelDelegateTouch>().size(), 1u);
    EXPECT_EQ(relay->onMouseDownDelegate.size(), 1u);
    EXPECT_EQ(relay->onMouseDragDelegate.size(), 2u);  // meter, then drag
    // Confirms by a real press what the slot sizes suggest: the dropped callback is not called.
    tapAt({0, 0});
    EXPECT_EQ(stale, 0);
}

// A child added while the menu is running has no item component at first. The next upkeep sees the
// changed count, adds one and points it back to this menu.
TEST_F(MenuBase, NewChildrenAreBoundWhenTheCountChanges) {
    VelMenuHorizontal* m = row();
    Node* extra = m->getContainer()->createChild("Late");
    extra->add<SpriteRenderer>()->setSprite(block({1, 1}));
    step();
    ASSERT_NE(extra->get<VelMenuItem>(), nullptr);
    EXPECT_EQ(extra->get<VelMenuItem>()->menuBase.get(), m);
}

// The scale is written to every entry in the upkeep, so it replaces whatever scale the entry had.
TEST_F(MenuBase, AutoScaleForcesItemScale) {
    VelMenuHorizontal* m = row();
    m->autoScaleItems = true;
    m->scaleItem = {0.5f, 0.5f, 1};
    step();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(item(m, i)->transform.localScale(), Vec3(0.5f, 0.5f, 1));
}

}  // namespace gz::test
