/*
 * Runs the real workspace scene on a seeded store and checks how its items, handles, menus and
 * layout behave together. Records and the cut-out are mostly put in the store before entry, since
 * entering builds the items from them; tests then act through component methods, menu events or
 * shell input and run frames with step() before they look. Round trips write the items back with
 * sendAllItemDataToManager() and load the scene again, after which nodes and components have to be
 * looked up anew. The text counter, the selection slots, the drag depth and the language are
 * static, so they are not tied to one scene's life.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/input/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextInput.h"
#include "platform/services/Services.h"
#include "store/LanguageManager.h"
#include "store/SharedManager.h"
#include "toolkit/VelButton.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelSlider.h"
#include "workspace/LayersMenu.h"
#include "workspace/StickerItem.h"
#include "workspace/TemplateChooser.h"
#include "workspace/TextItem.h"
#include "workspace/UsgPhotoItem.h"
#include "workspace/WorkspaceFixture.h"

namespace gz::test {
namespace {

class WorkspaceScene : public WorkspaceFixture {
protected:
    // Enters with the hint out of the way, so presses reach the items.
    void enterReady() {
        // This loads the scene from the store without saving the items first, unlike
        // leaveAndComeBack(). A test that calls it a second time gets back what the records hold,
        // not what was last on screen.
        enterWorkspace();
        if (Node* hint = node("AddObjectHint")) hint->setActive(false);
        step();
    }
    // Opens a sub-panel as its action entry does and picks an entry in it.
    void pick(const std::string& panel, const std::string& id) {
        // The panel must be a child of SubMenu that carries a VelMenuBase. It is switched on and
        // given a frame before its menu is used, and the last step() lets the selected item take
        // up the choice.
        node("SubMenu")->setActive(true);
        Node* p = node("SubMenu/" + panel);
        p->setActive(true);
        step();
        // The old mark is cleared first, so that choosing the entry already marked still counts as
        // a new selection.
        p->get<VelMenuBase>()->unselectAllItems();
        p->get<VelMenuBase>()->selectItemById(id);
        step();
    }
    // The value is a fraction in spite of its name: 0.5 gives the selected item an alpha of 0.5.
    void setOpacitySlider(float percent) {
        node("SubMenu")->setActive(true);
        node("SubMenu/Opacity")->setActive(true);
        node("SubMenu/Opacity")->get<VelSlider>()->setPercent(percent);
        step();
    }
    // Reads the middle pixel of the swatch's picture, for instance (32, 32) of one 64 pixels
    // square, so the colour comes from the picture itself and not from the renderer's tint. Being
    // static, it reaches the scene through the current engine.
    static Color swatchColour(const std::string& path) {
        Node* n = Engine::current()->scene().find(path);
        Ref<Picture> p = n->get<SpriteRenderer>()->sprite->picture();
        return p->getPixel(p->width() / 2, p->height() / 2);
    }
};

TEST_F(WorkspaceScene, ThePhotoIsSetUpOnceWhenTheCutOutArrivesLate) {
    enterReady();
    EXPECT_FALSE(isActive(photoNode()));
    EXPECT_TRUE(scene().find("Items")->children().empty());

    Ref<Picture> cut = solid(400, 200);
    store().setUsgImageTexture(cut);
    step();
    ASSERT_TRUE(isActive(photoNode()));
    auto* r = photoNode()->get<SpriteRenderer>();
    ASSERT_TRUE(r->sprite);
    // Comparing the picture itself, not its size or colour, shows that the sprite was made from
    // this very cut-out.
    EXPECT_EQ(r->sprite->picture(), cut);
    // A fresh record: the longer side is fitted to 0.64 of the visible width (5.625 units).
    EXPECT_NEAR(r->bounds().size.x, 3.6f, 0.01f);

    photoNode()->transform.setLocalPosition({1, -1, -0.1f});
    // By now the photo has been set up and moved. A second cut-out must not run the set-up again,
    // which would replace the sprite and throw away the user's placement; three frames give a late
    // reaction time to show.
    store().setUsgImageTexture(solid(100, 100));
    step(3);
    EXPECT_EQ(photoNode()->transform.localPosition(), (Vec3{1, -1, -0.1f}));
    EXPECT_EQ(r->sprite->picture(), cut);
}

TEST_F(WorkspaceScene, ThePhotoComesBackPlacedFadedBlendedAndTinted) {
    store().setUsgImageTexture(solid(400, 300));
    enterReady();
    // The menus act on the selected item, so the photo has to be selected before anything is
    // picked.
    photo().setMouseDown();
    pick("Filter", "3");
    setOpacitySlider(0.5f);
    pick("Color", "color3");
    auto* r = photoNode()->get<SpriteRenderer>();
    const Color tint = swatchColour("SubMenu/Color/Container/color3");
    EXPECT_EQ(r->shaderName(), "Custom/Screen");
    // The colour was picked after the opacity was set, so this also checks that a new tint leaves
    // the alpha at 0.5.
    EXPECT_EQ(r->color, (Color{tint.r, tint.g, tint.b, 0.5f}));
    photoNode()->transform.setLocalPosition({0.5f, 1.25f, -0.2f});
    photoNode()->transform.setLocalAngleZ(30);
    photoNode()->transform.setLocalScale({0.5f, 0.5f, 1});
    // The handle keeps its own running angle. The test turned the transform directly, without the
    // handle, so it sets the two to the same value by hand.
    photoHandle().totalRot = 30;

    leaveAndComeBack();
    // The scene was loaded again, so the renderer found earlier belongs to the old photo and must
    // not be used any more.
    r = photoNode()->get<SpriteRenderer>();
    EXPECT_EQ(photoNode()->transform.localPosition(), (Vec3{0.5f, 1.25f, -0.2f}));
    EXPECT_EQ(photoNode()->transform.localScale(), (Vec3{0.5f, 0.5f, 1}));
    // The angle is read back from a rotation and may differ in the last digits, while position and
    // scale are stored as they are and compared exactly.
    EXPECT_NEAR(photoNode()->transform.localRotation().angleZ(), 30, 1e-3);
    EXPECT_EQ(photoHandle().totalRot, 30);
    EXPECT_EQ(r->shaderName(), "Custom/Screen");
    EXPECT_EQ(r->color, (Color{tint.r, tint.g, tint.b, 0.5f}));
    EXPECT_EQ(photo().getCurrentColor(), "color3");
    EXPECT_EQ(store().getUsgItemData()->filter, "3");
}

TEST_F(WorkspaceScene, AFreshProjectStartsInScanAndKeepsTheFilterChosenLater) {
    store().setUsgImageTexture(solid(400, 300));
    enterReady();
    auto* r = photoNode()->get<SpriteRenderer>();
    EXPECT_EQ(r->shaderName(), "Custom/Scan");
    EXPECT_EQ(r->color->a, 1);
    container().sendAllItemDataToManager();
    // The starting mode is written to the record like a chosen one, with "4" standing for Scan. On
    // a later entry it is then a stored choice and not a missing one.
    EXPECT_EQ(store().getUsgItemData()->filter, "4");

    photo().setMouseDown();
    pick("Filter", "2");
    EXPECT_EQ(r->shaderName(), "Custom/Overlay");
    container().sendAllItemDataToManager();
    EXPECT_EQ(store().getUsgItemData()->filter, "2");
    leaveAndComeBack();
    EXPECT_EQ(photoNode()->get<SpriteRenderer>()->shaderName(), "Custom/Overlay") << "a stored choice is not reset to Scan";

    photo().setMouseDown();
    // Scan is now picked on purpose, after Overlay had been stored, so the return has to show the
    // stored "4" rather than the mode used before it.
    pick("Filter", "4");
    container().sendAllItemDataToManager();
    leaveAndComeBack();
    EXPECT_EQ(photoNode()->get<SpriteRenderer>()->shaderName(), "Custom/Scan");
    EXPECT_EQ(store().getUsgItemData()->filter, "4");
}

// The template shows the day the picture is made, in the language's format, and follows the clock.
TEST_F(WorkspaceScene, TheTemplatePrintsTodayInTheLanguagesFormat) {
    enterReady();
    TextLabel* day = node("Template/Date/Day")->get<TextLabel>();
    TextLabel* time = node("Template/Date/Time")->get<TextLabel>();
    ASSERT_TRUE(day && time);
    struct Case {
        bool polish;
        const char* date;
    };
    // English comes twice so that the switch is tested in both directions. Ending on it also
    // leaves the static language setting in English, which the later date in this test expects.
    for (const Case& c : {Case{false, "31 Jan 2024"}, Case{true, "31.01.2024"}, Case{false, "31 Jan 2024"}}) {
        // The language changes while the scene is open, and a single frame has to be enough for
        // the template to follow.
        LanguageManager::globalPolish = c.polish;
        step();
        EXPECT_EQ(day->text, c.date);
        EXPECT_EQ(time->text, "23:59");
    }
    std::tm later{};
    // The year in std::tm counts from 1900 and the month from 0, so 126 and 11 mean December 2026.
    // The hour and minute have one digit each, to check that the time is padded to "08:05".
    later.tm_year = 2026 - 1900, later.tm_mon = 11, later.tm_mday = 24, later.tm_hour = 8, later.tm_min = 5;
    Services::current().app->setFixedTime(later);
    step();
    EXPECT_EQ(day->text, "24 Dec 2026");
    EXPECT_EQ(time->text, "08:05");
}

TEST_F(WorkspaceScene, AStickerComesBackAsItWasLeft) {
    // The third part of the name is "1", so this sticker takes colour; the tint set below would
    // not be a fair test on one that does not.
    StickerItemRecord rec = addSticker("heart_00_1");
    enterReady();
    Node* n = item(rec->name);
    ASSERT_TRUE(n);
    auto& s = *n->get<StickerItem>();
    n->transform.setLocalPosition({-1, 2, -0.05f});
    n->transform.setLocalAngleZ(-40);
    n->transform.setLocalScale({1.5f, 1.5f, 1});
    s.setColor({0.2f, 0.4f, 0.8f, 1});
    // The colour was set with alpha 1 just before, so the opacity has to replace only the alpha:
    // the sticker comes back with {0.2, 0.4, 0.8, 0.7}.
    s.setOpacity(0.7f);
    s.setFlip(true);

    leaveAndComeBack();
    n = item(rec->name);
    ASSERT_TRUE(n);
    auto* r = n->get<SpriteRenderer>();
    EXPECT_EQ(n->transform.localPosition(), (Vec3{-1, 2, -0.05f}));
    EXPECT_NEAR(n->transform.localRotation().angleZ(), -40, 1e-3);
    EXPECT_EQ(n->transform.localScale(), (Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(r->color, (Color{0.2f, 0.4f, 0.8f, 0.7f}));
    EXPECT_TRUE(r->flipX);
    EXPECT_EQ(r->shaderName(), Material::kTextShader);
}

// A sticker of the user's own arrives no larger than a built-in one (2.56 units on its longer
// side), keeping its shape; a built-in or smaller picture arrives at its own size.
TEST_F(WorkspaceScene, ANewStickerArrivesAtMostAtABuiltInStickersSize) {
    // At 100 pixels to the unit, 1024 by 512 would be 10.24 by 5.12 units. Its longer side is
    // brought down to 2.56, a factor of 0.25, which makes the other side 1.28. The 128 by 64
    // picture is under the limit and is not enlarged.
    struct Case {
        int w, h;
        float worldW, worldH;
    } const cases[] = {{512, 512, 2.56f, 2.56f}, {1024, 512, 2.56f, 1.28f}, {256, 256, 2.56f, 2.56f},
                       {128, 64, 1.28f, 0.64f}};
    std::vector<StickerItemRecord> recs;
    // The stickers share one texture name, so each is found later by the name of its own record.
    for (const Case& c : cases) recs.push_back(addSticker("mine_00_0", c.w, c.h));
    enterReady();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].w << "x" << cases[i].h);
        Node* n = item(recs[i]->name);
        ASSERT_TRUE(n);
        const Vec3 size = n->get<SpriteRenderer>()->bounds().size;
        EXPECT_NEAR(size.x, cases[i].worldW, 1e-3f);
        EXPECT_NEAR(size.y, cases[i].worldH, 1e-3f);
    }
}

// The blend list, opened before any pick, shows the photo's mode (Scan at first, then the one
// stored) checked, and only that one.
TEST_F(WorkspaceScene, TheBlendListChecksThePhotosModeBeforeAnyPick) {
    // Collects the ids of the entries that have a CheckSprite child, as the child's presence is
    // the mark. A menu without a list gives a text of its own, so the failure message tells it
    // apart from a list with nothing checked.
    auto checked = [this] {
        std::vector<std::string> ids;
        auto entries = node("SubMenu/Filter")->get<VelMenuBase>()->getItems();
        if (!entries) return std::vector<std::string>{"(no list)"};
        for (VelMenuItem* e : *entries)
            if (e->node()->findChild("CheckSprite")) ids.push_back(e->id);
        return ids;
    };
    // Opens the panel by switching its nodes on and selects nothing, unlike pick(). A check mark
    // seen afterwards must therefore come from the photo's mode.
    auto open = [this] {
        photo().setMouseDown();
        node("SubMenu")->setActive(true);
        node("SubMenu/Filter")->setActive(true);
        step(3);
    };
    store().setUsgImageTexture(solid(400, 300));
    enterReady();
    open();
    EXPECT_EQ(checked(), std::vector<std::string>{"4"});
    EXPECT_EQ(photoNode()->get<SpriteRenderer>()->shaderName(), "Custom/Scan");

    pick("Filter", "2");
    leaveAndComeBack();
    if (Node* hint = node("AddObjectHint")) hint->setActive(false);
    open();
    // The single "2" shows both that the stored mode is marked and that the starting mark on "4"
    // is not left beside it.
    EXPECT_EQ(checked(), std::vector<std::string>{"2"});
    EXPECT_EQ(photoNode()->get<SpriteRenderer>()->shaderName(), "Custom/Overlay");
}

TEST_F(WorkspaceScene, TheThirdNamePartDecidesWhetherAStickerTakesColour) {
    struct Case {
        const char* name;
        bool colourable;
    };
    // The name is split at underscores and the third part must be exactly "1". "a__1" passes
    // because the empty second part still counts, and "a_b_1_d" because further parts do not
    // matter. "x_y_10" fails since the whole part is compared, and "a_1" has no third part.
    for (const Case& c : {Case{"heart_00_1", true}, Case{"a_b_1_d", true}, Case{"a__1", true}, Case{"star_01_0", false},
                          Case{"x_y_10", false}, Case{"a_1", false}, Case{"plain", false}, Case{"", false}})
        EXPECT_EQ(ItemContainer::isColourableTextureName(c.name), c.colourable) << c.name;

    // The menu's colour marker does not count for a sticker built from its record.
    StickerItemRecord marked = addSticker("bow_00_0");
    // The record says the opposite of the name here, so the check below shows which of the two
    // decides.
    marked->changeColorEnable = true;
    StickerItemRecord silhouette = addSticker("cloud_00_1");
    enterReady();
    EXPECT_FALSE(item(marked->name)->get<StickerItem>()->changeColorEnable);
    // White as the tint leaves the picture's own colours unchanged, which is what a sticker that
    // takes no colour needs.
    EXPECT_EQ(item(marked->name)->get<SpriteRenderer>()->color, Color::white());
    EXPECT_TRUE(item(silhouette->name)->get<StickerItem>()->changeColorEnable);
    // Black until a colour is chosen: the fresh record's colour with full opacity.
    EXPECT_EQ(item(silhouette->name)->get<SpriteRenderer>()->color, (Color{0, 0, 0, 1}));
}

TEST_F(WorkspaceScene, TextNamesCountOnAcrossAProjectReset) {
    enterReady();
    container().addTextItem();
    container().addTextItem();
    step();
    EXPECT_TRUE(item("TextItem1"));
    EXPECT_TRUE(item("TextItem2"));
    EXPECT_EQ(Log::count("[ItemContainer] Text first time set"), 2u);
    EXPECT_TRUE(store().getTextItemData("TextItem2"));
    // The new text is selected and typed into at once.
    EXPECT_EQ(WorkspaceItem::slot(ItemKind::Text), item("TextItem2")->get<TextItem>());
    EXPECT_TRUE(item("TextItem2")->get<TextInput>()->focused());

    // The reset empties the project's records but not the static counter. The next text is
    // therefore TextItem3, and TextItem1 is gone because no record is left to build it from.
    store().clearDataForNewProject();
    enterReady();
    container().addTextItem();
    step();
    EXPECT_TRUE(item("TextItem3"));
    EXPECT_FALSE(item("TextItem1"));
}

TEST_F(WorkspaceScene, AnInactiveItemKeepsItsEarlierRecord) {
    enterReady();
    container().addTextItem();
    step();
    Node* t = item("TextItem1");
    t->transform.setLocalPosition({1, 1, -0.01f});
    container().sendAllItemDataToManager();
    t->setActive(false);
    // The position is changed after the item is switched off. Saving skips inactive items, so the
    // record has to keep (1, 1) from the first save and not take (-2, -2).
    t->transform.setLocalPosition({-2, -2, -0.01f});
    container().sendAllItemDataToManager();
    EXPECT_EQ(store().getTextItemData("TextItem1")->position, (Vec3{1, 1, -0.01f}));
}

TEST_F(WorkspaceScene, SelectingAnotherKindHandsOverHeaderMenusAndHandles) {
    store().setUsgImageTexture(solid(400, 300));
    StickerItemRecord plain = addSticker("bow_00_0");
    StickerItemRecord tintable = addSticker("cloud_00_1");
    enterReady();
    container().addTextItem();
    step();
    auto& text = *item("TextItem1")->get<TextItem>();

    // The checks in this test use two helpers with different meanings: shown() also needs every
    // parent to be active, while isActive() reads the node's own switch. The second is used where
    // a parent may be hidden as well.
    photo().setMouseDown();
    EXPECT_TRUE(shown("UsgImageItem/Frame"));
    EXPECT_TRUE(shown("Header/PhotoLabel"));
    EXPECT_TRUE(shown("ActionMenus/UsgItemMenu"));

    text.setMouseDown();
    EXPECT_FALSE(shown("UsgImageItem/Frame"));
    EXPECT_FALSE(shown("UsgImageItem/ItemCloseButton"));
    // Each kind of item has its own slot. Selecting another kind must empty the old one, or two
    // kinds would count as selected at once.
    EXPECT_EQ(WorkspaceItem::slot(ItemKind::Photo), nullptr);
    EXPECT_TRUE(shown("Header/TextLabel"));
    EXPECT_FALSE(shown("Header/PhotoLabel"));
    EXPECT_TRUE(shown("ActionMenus/TextMenu"));
    EXPECT_FALSE(shown("ActionMenus/UsgItemMenu"));
    EXPECT_TRUE(isActive(text.frame.get()));

    // A sticker that takes no colour hides the colour action and panel.
    node("SubMenu/Color")->setActive(true);
    item(plain->name)->get<StickerItem>()->setMouseDown();
    EXPECT_FALSE(isActive(text.frame.get()));
    EXPECT_EQ(WorkspaceItem::slot(ItemKind::Text), nullptr);
    EXPECT_FALSE(isActive(node("ActionMenus/StickerMenu/Container/Color")));
    EXPECT_FALSE(isActive(node("SubMenu/Color")));
    EXPECT_TRUE(shown("Header/StickerLabel"));
    EXPECT_FALSE(shown("SubMenu"));

    // A second sticker of the same kind only takes the handles over.
    item(tintable->name)->get<StickerItem>()->setMouseDown();
    // The colour action was hidden for the sticker before, so it has to be brought back here even
    // though the kind, and with it the menu, stays the same.
    EXPECT_TRUE(isActive(node("ActionMenus/StickerMenu/Container/Color")));
    EXPECT_FALSE(isActive(item(plain->name)->findChild("Frame")));
    EXPECT_TRUE(isActive(item(tintable->name)->findChild("Frame")));
    EXPECT_EQ(scene().find("Header")->get<LayersMenu>()->target, item(tintable->name));

    // Nothing selected: dropping the selection changes nothing.
    container().unselectAllItem();
    EXPECT_EQ(container().selectedItem(), nullptr);
    EXPECT_FALSE(shown("Header"));
    container().unselectAllItem();
    EXPECT_EQ(container().selectedItem(), nullptr);
}

TEST_F(WorkspaceScene, APressOnEmptySpaceDropsTheSelection) {
    StickerItemRecord rec = addSticker("bow_00_0");
    enterReady();
    Node* s = item(rec->name);
    shell->tapWorld({0, 0});  // the sticker sits at the origin
    step();
    ASSERT_EQ(WorkspaceItem::slot(ItemKind::Sticker), s->get<StickerItem>());
    EXPECT_TRUE(isActive(s->findChild("Frame")));

    // The sticker is 2 by 1 units around the origin, so it ends at x = 1 and y = 0.5. This point
    // is clear of it and still inside the visible width, which reaches about 2.81 to either side.
    shell->tapWorld({2.4f, 2.8f});
    step();
    EXPECT_EQ(container().selectedItem(), nullptr);
    EXPECT_FALSE(isActive(s->findChild("Frame")));
    EXPECT_FALSE(isActive(s->findChild("ItemFlipButton")));
}

TEST_F(WorkspaceScene, HandlesAndOutlineSitOnTheSpriteCornersWhateverTheScale) {
    StickerItemRecord rec = addSticker("bow_00_0", 200, 100);  // 2 x 1 world units at scale 1
    enterReady();
    Node* s = item(rec->name);
    // The handles are laid out for a selected item, so the sticker is selected before it is scaled
    // and turned.
    s->get<StickerItem>()->setMouseDown();
    s->transform.setLocalScale({2, 2, 1});
    s->transform.setLocalAngleZ(25);
    step(2);
    struct Case {
        const char* handle;
        Vec2 at;
    };
    // The positions are local to the sticker, so the scale of 2 and the turn of 25 degrees must
    // not show in them. The corners stay at half the unscaled size, 1 and 0.5; working the scale
    // in here would apply it twice on screen.
    for (const Case& c : {Case{"ItemCloseButton", {-1, 0.5f}}, Case{"ItemFlipButton", {-1, -0.5f}},
                          Case{"ItemDuplicateButton", {1, 0.5f}}, Case{"ButtonScaleAndRotate", {1, -0.5f}}}) {
        Vec3 p = s->findChild(c.handle)->transform.localPosition();
        EXPECT_NEAR(p.x, c.at.x, 1e-4) << c.handle;
        EXPECT_NEAR(p.y, c.at.y, 1e-4) << c.handle;
    }
    auto* line = s->findChild("Frame")->get<LineRenderer>();
    ASSERT_TRUE(line);
    // Four corners need five points, since the first is repeated to close the outline. The points
    // are in the sticker's own space, so the outline moves, turns and scales with it.
    const std::vector<Vec3> expected{
        {-1, 0.5f, -0.001f}, {1, 0.5f, -0.001f}, {1, -0.5f, -0.001f}, {-1, -0.5f, -0.001f}, {-1, 0.5f, -0.001f}};
    EXPECT_EQ(line->positions, expected);
    EXPECT_FALSE(line->useWorldSpace);
}

TEST_F(WorkspaceScene, ThePhotoHandleScalesWithDistanceAndTurnsWithTheFinger) {
    store().setUsgImageTexture(solid(400, 400));
    enterReady();
    photo().setMouseDown();
    // With the photo's centre at the origin, a world position is also the offset from the centre,
    // which the sums with grip below depend on.
    photoNode()->transform.setLocalPosition({0, 0, -0.001f});
    step();
    const Vec3 s0 = photoNode()->transform.localScale();
    Node* h = photoNode()->findChild("ButtonScaleAndRotate");
    const Vec2 grip = h->transform.position().xy();
    shell->press(shell->worldToScreen(grip));
    step();
    // 0.2 world units further from the centre along the same ray.
    const Vec2 away = grip + grip * (0.2f / grip.length());
    // The factor grows by half the extra distance: 0.2 units further out gives 1 + 0.1 = 1.1,
    // compared with the scale at the time of the press.
    shell->moveTo(shell->worldToScreen(away));
    step();
    EXPECT_NEAR(photoNode()->transform.localScale().x / s0.x, 1.1f, 0.01f);
    // A quarter turn around the centre turns the photo with it.
    const Vec2 turned{-away.y, away.x};
    shell->moveTo(shell->worldToScreen(turned));
    step();
    EXPECT_NEAR(photoHandle().totalRot, 90, 0.5f);
    shell->release(shell->worldToScreen(turned));
    step();
    // The handles stay their unit size on screen.
    EXPECT_NEAR(h->transform.lossyScale().x, 1, 1e-3);
    EXPECT_NEAR(photoNode()->findChild("ItemCloseButton")->transform.lossyScale().x, 1, 1e-3);
}

TEST_F(WorkspaceScene, LayerButtonsSwapDepthWithTheNeighbour) {
    store().setUsgImageTexture(solid(200, 200));
    StickerItemRecord a = addSticker("bow_00_0"), b = addSticker("bow_00_0"), c = addSticker("bow_00_0");
    // Smaller z is nearer the viewer, so the order from back to front is photo, a, b, c. The
    // middle sticker b starts with a neighbour on either side.
    a->position = {0, 0, -0.002f};
    b->position = {0, 0, -0.004f};
    c->position = {0, 0, -0.006f};
    enterReady();
    photoNode()->transform.setLocalPosition({0, 0, -0.001f});
    auto& layers = *scene().find("Header")->get<LayersMenu>();
    auto z = [&](const StickerItemRecord& r) { return item(r->name)->transform.localPosition().z; };

    item(b->name)->get<StickerItem>()->setMouseDown();
    layers.show();
    step();
    EXPECT_TRUE(layers.buttonUp->isEnabled);
    EXPECT_TRUE(layers.buttonDown->isEnabled);
    layers.moveUp();
    layers.moveUp();  // the order is rebuilt next frame: a second move now does nothing
    // The first move swaps the depths of b and c. Had the second one worked on an order already
    // rebuilt, b would have been at the front with nothing to swap with, so the values are the
    // same either way.
    EXPECT_FLOAT_EQ(z(b), -0.006f);
    EXPECT_FLOAT_EQ(z(c), -0.004f);
    step();
    // In front of everything there is no neighbour left to swap with, so the button for moving up
    // is off while the other stays on.
    EXPECT_FALSE(layers.buttonUp->isEnabled);
    EXPECT_TRUE(layers.buttonDown->isEnabled);

    // Down twice from the middle of three stickers goes behind the photo.
    layers.moveDown();
    step();
    layers.moveDown();
    step();
    layers.moveDown();
    step();
    // From the front, b swaps with c to -0.004, with a to -0.002 and last with the photo, which
    // takes -0.002 and leaves it -0.001. Each move needs a frame after it, because the next one
    // works on the rebuilt order.
    EXPECT_FLOAT_EQ(z(b), -0.001f);
    EXPECT_FLOAT_EQ(photoNode()->transform.localPosition().z, -0.002f);
    EXPECT_FALSE(layers.buttonDown->isEnabled);

    // The panel closes with the selection.
    container().unselectAllItem();
    EXPECT_FALSE(isActive(layers.frame.get()));
}

TEST_F(WorkspaceScene, DeleteRemovesTheSelectedStickerAndEscapeDeselectsBeforeLeaving) {
    StickerItemRecord rec = addSticker("bow_00_0");
    store().activeScene = "Eraser";
    enterReady();
    // The previous scene is set to one that back must not lead to, so the last scene check cannot
    // pass by simply returning where the user came from.
    store().previousScene = "MainMenu";
    item(rec->name)->get<StickerItem>()->setMouseDown();
    shell->key(Key::Delete);
    step(2);
    EXPECT_FALSE(item(rec->name));
    // Removing the item is not enough: with its record left in the store the sticker would be
    // built again on the next entry.
    EXPECT_FALSE(store().getStickerItemData(rec->name));

    container().addTextItem();
    step();
    ASSERT_TRUE(container().selectedItem());
    // The position is set on the transform and not saved by the test, so it can reach the record
    // only if leaving the scene writes it.
    item("TextItem1")->transform.setLocalPosition({0.3f, 0.4f, -0.01f});
    // The first press has a selection to drop and does just that. The second finds nothing
    // selected and leaves the workspace.
    shell->key(Key::Back);
    step(2);
    EXPECT_EQ(container().selectedItem(), nullptr);
    EXPECT_EQ(store().activeScene, "Workspace");
    shell->key(Key::Back);
    step(3);
    EXPECT_EQ(store().activeScene, "CutOut") << "back from the workspace goes to the cut-out, whatever came before";
    // The way back wrote the text's record first.
    EXPECT_EQ(store().getTextItemData("TextItem1")->position, (Vec3{0.3f, 0.4f, -0.01f}));
}

TEST_F(WorkspaceScene, KeysNudgeScaleAndDuplicateTheSelectedStickerButNotWhileTyping) {
    StickerItemRecord rec = addSticker("bow_00_0");
    store().activeScene = "Eraser";
    enterReady();
    Node* sticker = item(rec->name);
    sticker->get<StickerItem>()->setMouseDown();
    step();
    const Vec3 start = sticker->transform.localPosition();
    const float startScale = sticker->transform.localScale().x;
    shell->key(Key::Right);
    shell->key(Key::Right);
    shell->key(Key::Up);
    // Two presses to the right make 0.1, so one nudge is 0.05 units, the same as the single press
    // up.
    EXPECT_NEAR(sticker->transform.localPosition().x - start.x, 0.1f, 1e-5f);
    EXPECT_NEAR(sticker->transform.localPosition().y - start.y, 0.05f, 1e-5f);
    shell->key(Key::Plus);
    EXPECT_NEAR(sticker->transform.localScale().x, startScale * 1.1f, 1e-5f);
    shell->key(Key::Minus);
    shell->key(Key::Minus);
    // One press up and two down leave a net single step down: 1.1 / 1.1 / 1.1 is 1 / 1.1, about
    // 0.909 of the start. Checking y here and x above shows that both axes are scaled.
    EXPECT_NEAR(sticker->transform.localScale().y, startScale / 1.1f, 1e-5f);

    const size_t before = scene().find("Items")->getAllInChildren<StickerItem>().size();
    // Control is held by separate press and release calls around the tap of D. It must be let go
    // before the check that D alone does nothing.
    shell->input().keyPress(Key::Control);
    shell->key(Key::D);
    shell->input().keyRelease(Key::Control);
    step(2);
    EXPECT_EQ(scene().find("Items")->getAllInChildren<StickerItem>().size(), before + 1) << "Ctrl+D duplicates";
    shell->key(Key::D);
    step(2);
    EXPECT_EQ(scene().find("Items")->getAllInChildren<StickerItem>().size(), before + 1) << "D alone does nothing";

    // With a text being typed into, the keys are the text's.
    container().addTextItem();
    step();
    Node* text = container().selectedItem()->node();
    const Vec3 textAt = text->transform.localPosition();
    shell->key(Key::Left);
    shell->key(Key::Plus);
    // The left arrow would have moved a sticker by 0.05, so an unchanged position shows that the
    // key went to the text field.
    EXPECT_EQ(text->transform.localPosition(), textAt);
}

TEST_F(WorkspaceScene, ANewTextFitsSixteenCharactersOnTheScanAndStandsClearOfThePreviousOne) {
    enterReady();
    const Bounds scan = scene().find("Template")->get<SpriteRenderer>()->bounds();
    auto addText = [&]() -> TextItem& {
        container().addTextItem();
        step();
        return *container().selectedItem()->node()->get<TextItem>();
    };
    TextItem& first = addText();
    shell->type("Hello, baby 2026");
    step();
    const Bounds box = first.node()->get<BoxCollider>()->bounds();
    // The line has sixteen characters. The upper limit is 0.8 of the scan's width with a tenth
    // added for the padding, or 0.88, and the lower one keeps the text from being made needlessly
    // small.
    EXPECT_LE(box.size.x, 0.8f * scan.size.x * 1.1f) << "the line and its padding stay within the scan";
    EXPECT_GT(box.size.x, 0.6f * scan.size.x) << "not shrunk further than needed";
    // Enter ends the edit of the first text, so it is neither selected nor focused when the second
    // is added.
    shell->key(Key::Enter);

    TextItem& second = addText();
    const float apart = std::abs(second.transform().position().y - first.transform().position().y);
    // The two positions are compared by height alone. At least one full box height between them
    // keeps boxes of that height from overlapping, whichever of the two texts is the upper one.
    EXPECT_GE(apart, box.size.y) << "the new text does not land on the previous one";
    const Bounds secondBox = second.node()->get<BoxCollider>()->bounds();
    EXPECT_GE(secondBox.min().y, scan.min().y);
    EXPECT_LE(secondBox.max().y, scan.max().y);
}

// A new text takes a colour that reads on the scan it lands on, on every template the app ships:
// the contrast between the text and the scan under its box is that of large print (3:1) or more.
// A colour the user then picks is the text's for good, also after leaving and coming back.
TEST_F(WorkspaceScene, ANewTextReadsOnEveryTemplateAndKeepsThePickedColour) {
    enterReady();
    // Colour channels are stored as sRGB, and a contrast ratio needs linear light, so each channel
    // is decoded first. The weights below make 1 the luminance of white and 0 that of black.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    auto luminance = [&](const Color& c) {
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    Node* list = node("TemplateMenu/Menu/Container");
    ASSERT_TRUE(list);
    std::vector<std::string> templates;
    // Children without a VelMenuItem are left out, since the loop below hands each entry's item to
    // the chooser.
    for (const auto& child : list->children())
        if (child->get<VelMenuItem>()) templates.push_back(child->name);
    // Guards against a list that was not filled, with which the loop would test next to nothing
    // and still pass.
    ASSERT_GE(templates.size(), 5u);
    // Every shipped scan is dark; a light one (a picture of the user's own, say) takes dark text.
    const std::string kLightScan = "a light scan";
    templates.push_back(kLightScan);
    for (const std::string& id : templates) {
        SCOPED_TRACE(id);
        enterReady();
        if (id == kLightScan) {
            // The light picture is no entry of the template menu, so it is put on the renderer
            // directly instead of going through the chooser. In both cases the scan is in place
            // before the text is added, as the text's colour depends on what lies behind it.
            scene()
                .find("Template")
                ->get<SpriteRenderer>()
                ->setSprite(Sprite::whole(solid(540, 700, {225, 222, 215, 255})));
        } else {
            auto* chooser = scene().find("Template")->get<TemplateChooser>();
            chooser->chooseTemplate(node("TemplateMenu/Menu/Container/" + id)->get<VelMenuItem>());
        }
        step();
        container().addTextItem();
        step();
        TextItem& t = *container().selectedItem()->node()->get<TextItem>();
        shell->type("Hello, baby 2026");
        step();
        // The scan's pixels under the text's box, as the template picture holds them.
        SpriteRenderer* scanRenderer = scene().find("Template")->get<SpriteRenderer>();
        const Bounds scan = scanRenderer->bounds(), box = t.node()->get<BoxCollider>()->bounds();
        const Picture& pic = *scanRenderer->sprite->picture();
        double sum = 0;
        int count = 0;
        // Samples five rows of ten points, 50 in all, starting half a step inside the box so that
        // none falls on its edge.
        for (float fy = 0.1f; fy < 1; fy += 0.2f)
            for (float fx = 0.05f; fx < 1; fx += 0.1f) {
                // Turns a point of the box into a fraction of the scan and then into a pixel. On a
                // scan from x = -2 to 2, the point x = 1 is 3 / 4 = 0.75 of the way, pixel 405 of
                // 540. The box has to lie within the scan for the pixel to exist.
                const float u = (box.min().x + fx * box.size.x - scan.min().x) / scan.size.x;
                const float v = (box.min().y + fy * box.size.y - scan.min().y) / scan.size.y;
                sum += luminance(pic.getPixel(static_cast<int>(u * pic.width()), static_cast<int>(v * pic.height())));
                ++count;
            }
        const float behind = static_cast<float>(sum / count), own = luminance(t.text->color);
        // The lighter luminance goes on top, so the ratio is at least 1 whichever of the two is
        // the text. White on a scan of luminance 0.1 gives 1.05 / 0.15 = 7, and black on white
        // gives 21.
        const float ratio = (std::max(behind, own) + 0.05f) / (std::min(behind, own) + 0.05f);
        EXPECT_GE(ratio, 3.0f) << "text colour " << t.text->color.r << " on a scan of luminance " << behind;
        // The colour panel marks the colour the text really has, and the Colour button shows it.
        const Color marked = swatchColour("SubMenu/Color/Container/" + t.currentColor);
        EXPECT_NEAR(marked.r, t.text->color.r, 0.02f);
        EXPECT_NEAR(marked.g, t.text->color.g, 0.02f);
        // The button has to use the same picture object as the marked swatch, not merely one that
        // looks like it.
        EXPECT_EQ(node("ActionMenus/TextMenu/Container/Color")->get<SpriteRenderer>()->sprite->picture(),
                  node("SubMenu/Color/Container/" + t.currentColor)->get<SpriteRenderer>()->sprite->picture());
    }

    // A picked colour, even an unreadable one, stays.
    TextItem& t = *container().selectedItem()->node()->get<TextItem>();
    // Picks a swatch other than the current one, so that a text which kept its automatic colour
    // would fail the checks after the return.
    const std::string picked = t.currentColor == "color1" ? "color2" : "color1";
    pick("Color", picked);
    const std::string name = t.name;
    container().sendAllItemDataToManager();
    enterReady();
    TextItem* back = item(name)->get<TextItem>();
    EXPECT_EQ(back->currentColor, picked);
    const Color c = swatchColour("SubMenu/Color/Container/" + picked);
    EXPECT_EQ(back->text->color, Color(c.r, c.g, c.b, 1));
}

// The Colour button shows the selected item's colour, not always the same orange: a text given
// blue shows blue, a sticker given green shows green, and reselecting the text shows blue again.
TEST_F(WorkspaceScene, TheColourButtonShowsTheSelectedItemsColour) {
    StickerItemRecord rec = addSticker("cloud_00_1");  // a silhouette: it takes colour
    enterReady();
    // Both helpers return the picture behind a sprite, so the button and the swatch are compared
    // by picture and no colour has to be worked out.
    auto button = [&](const char* menu) {
        return node(std::string("ActionMenus/") + menu + "/Container/Color")->get<SpriteRenderer>()->sprite->picture();
    };
    auto swatch = [&](const char* id) {
        return node(std::string("SubMenu/Color/Container/") + id)->get<SpriteRenderer>()->sprite->picture();
    };
    container().addTextItem();
    step();
    TextItem* text = container().selectedItem()->node()->get<TextItem>();
    pick("Color", "color8");
    EXPECT_EQ(button("TextMenu"), swatch("color8"));

    item(rec->name)->get<StickerItem>()->setMouseDown();
    step();
    pick("Color", "color6");
    EXPECT_EQ(button("StickerMenu"), swatch("color6"));

    // The last colour picked was the sticker's. The text's button must show the text's own colour
    // again, without a new pick.
    text->setMouseDown();
    step();
    EXPECT_EQ(button("TextMenu"), swatch("color8")) << "the text's own colour again";
}

// Resizing the window (here from a phone's shape to a landscape one and back) lays the screen out
// again and loses nothing: the items stay where they were on the scan, the selection stays, and
// the photo still sits on the template.
TEST_F(WorkspaceScene, AWindowResizeKeepsTheCompositionAndTheSelection) {
    // The limit is set before relaunch() so that the engine starts with it; the scene is entered
    // after that.
    maxViewAspect = kPhoneViewAspect;  // as the app runs: wide windows show a phone-shaped column
    relaunch();
    StickerItemRecord rec = addSticker("bow_00_0");
    enterReady();
    Node* sticker = item(rec->name);
    sticker->get<StickerItem>()->setMouseDown();
    // One nudge moves the sticker off the origin, so a layout that put it back to its starting
    // place would be noticed.
    shell->key(Key::Right);
    step();
    const Vec3 at = sticker->transform.position();
    const Vec2 photoSize = photoNode()->get<SpriteRenderer>()->bounds().size.xy();
    for (auto [w, h] : {std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine->setScreenSize(w, h);
        step(3);
        // The comparison is exact and is made against the first position for every size, so small
        // shifts cannot add up unseen from one resize to the next.
        EXPECT_EQ(sticker->transform.position(), at);
        EXPECT_EQ(container().selectedItem(), sticker->get<StickerItem>());
        const Vec2 size = photoNode()->get<SpriteRenderer>()->bounds().size.xy();
        EXPECT_NEAR(size.x, photoSize.x, 1e-3f);
        EXPECT_NEAR(size.y, photoSize.y, 1e-3f);
    }
}

// In a window with room for two phone columns the tools stand beside the scan, clear of it; a
// phone keeps them below it. A resize switches between the two and back without moving anything
// of the composition, and the next screen is a phone column again.
TEST_F(WorkspaceScene, AWideWindowShowsTheToolsInAColumnBesideTheScan) {
    maxViewAspect = kPhoneViewAspect;  // as the app runs
    struct Case {
        int width, height;
        bool beside;
    };
    // A phone column is 9 / 16 of the height. At 800 high that is 450, and two of them need 900 of
    // the 1280 pixels; at 1080 high two need 1215 of 1920. A window of 540 by 960 holds exactly
    // one, and 720 by 1600 is narrower still for its height.
    const std::vector<Case> cases = {{540, 960, false}, {720, 1600, false}, {1280, 800, true}, {1920, 1080, true}};
    const char* tools[] = {"AddText", "StickerLibrary", "Save", "Share", "ActionMenus/UsgItemMenu/Container/Filter"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        screenWidth = c.width;
        screenHeight = c.height;
        // The size is set first and the app started anew for each case, so this loop tests the
        // layout chosen at the start. Switching while running is tested after it.
        relaunch();
        enterReady();
        photoNode()->get<UsgPhotoItem>()->setMouseDown();  // shows the photo's action menu
        step();
        // Takes a node's first collider, its own or a child's, and falls back to the sprite for
        // nodes without one, such as the template. The corners are turned into screen positions,
        // where y grows upward.
        auto screenBox = [&](Node* n) {
            const Bounds b = n->getInChildren<BoxCollider>() ? n->getInChildren<BoxCollider>()->bounds()
                                                             : n->get<SpriteRenderer>()->bounds();
            return std::pair{shell->worldToScreen(b.min().xy()), shell->worldToScreen(b.max().xy())};
        };
        const auto [scanLo, scanHi] = screenBox(scene().find("Template"));
        EXPECT_GE(scanLo.x, 0);
        EXPECT_LE(scanHi.x, static_cast<float>(c.width));
        for (const char* path : tools) {
            SCOPED_TRACE(path);
            const auto [lo, hi] = screenBox(node(path));
            EXPECT_GE(lo.x, 0);
            EXPECT_LE(hi.x, static_cast<float>(c.width));
            if (c.beside) {
                EXPECT_GT(lo.x, scanHi.x) << "right of the scan";
                // The tool's top edge must be above the scan's bottom edge. Being to the right
                // alone would also be true of a tool below and beside the scan.
                EXPECT_GT(hi.y, scanLo.y) << "beside the scan, not under it";
            } else {
                EXPECT_LT(hi.y, scanHi.y) << "in the lower part of the one column";
            }
        }
        const Vec2 photoSize = photoNode()->get<SpriteRenderer>()->bounds().size.xy();
        const Vec2 scanSize = scene().find("Template")->get<SpriteRenderer>()->bounds().size.xy();
        EXPECT_LE(photoSize.x, scanSize.x) << "the photo starts fitted to the scan's column";
    }

    // 1920 x 1080 now: to a phone's shape and back.
    Node* save = node("Save");
    const Vec3 saveAt = save->transform.position(), photoAt = photoNode()->transform.position();
    // The engine reports the width of the view, which may be less than the window's. It is noted
    // here rather than written as a number, to be compared after the way back.
    const int twoColumnsWide = engine->screenWidth();
    engine->setScreenSize(540, 960);
    step(2);
    EXPECT_EQ(engine->screenWidth(), 540);
    EXPECT_LT(save->transform.position().y, saveAt.y) << "down in the bottom bar";
    engine->setScreenSize(1920, 1080);
    step(2);
    EXPECT_EQ(engine->screenWidth(), twoColumnsWide);
    // Going to the phone layout and back must restore the place exactly, so the layout has to be
    // worked out from the window's size and not from where the tools last stood.
    EXPECT_EQ(save->transform.position(), saveAt);
    EXPECT_EQ(photoNode()->transform.position(), photoAt);

    loadScene("StickerLibrary");
    step();
    // The window is still 1920 wide, so the two-column view must end with the workspace. The exact
    // width would be 607.5, rounded up to 608.
    EXPECT_EQ(engine->screenWidth(), 608) << "a phone-shaped column: 1080 x 9 / 16";
}

TEST_F(WorkspaceScene, TheChosenTemplateStaysForTheProject) {
    enterReady();
    auto* chooser = scene().find("Template")->get<TemplateChooser>();
    EXPECT_EQ(chooser->shownTemplate(), "templates/usg_classic.png");
    Node* entry = node("TemplateMenu/Menu/Container/usg_sepia");
    ASSERT_TRUE(entry);
    chooser->chooseTemplate(entry->get<VelMenuItem>());
    // The choice is in the store as soon as it is made. The entry below therefore finds it,
    // although no items were saved in between.
    EXPECT_EQ(store().getUsgTemplate(), "templates/usg_sepia.png");

    enterReady();
    chooser = scene().find("Template")->get<TemplateChooser>();
    EXPECT_EQ(chooser->shownTemplate(), "templates/usg_sepia.png");
    EXPECT_EQ(scene().find("Template")->get<SpriteRenderer>()->sprite->picture()->width(), 1080);

    store().clearDataForNewProject();
    enterReady();
    EXPECT_EQ(scene().find("Template")->get<TemplateChooser>()->shownTemplate(), "templates/usg_classic.png");
}

using WorkspaceEdges = WorkspaceScene;

TEST_F(WorkspaceEdges, ClosingThePhotoOnlyDropsItsSelection) {
    store().setUsgImageTexture(solid(300, 300));
    enterReady();
    photo().setMouseDown();
    ASSERT_TRUE(shown("UsgImageItem/Frame"));
    // Invokes the button's action directly, without a pointer press. On the photo this action
    // drops the selection, while the photo and its record stay.
    photoNode()->findChild("ItemCloseButton")->get<VelButton>()->activateDelegate.invoke();
    step();
    EXPECT_TRUE(photoNode()->activeInHierarchy());
    EXPECT_FALSE(shown("UsgImageItem/Frame"));
    EXPECT_FALSE(shown("UsgImageItem/ButtonScaleAndRotate"));
    EXPECT_FALSE(shown("Header"));
    EXPECT_FALSE(shown("ActionMenus/UsgItemMenu"));
    EXPECT_EQ(container().selectedItem(), nullptr);
    container().sendAllItemDataToManager();
    EXPECT_TRUE(store().getUsgItemData());
}

TEST_F(WorkspaceEdges, ACutOutWithoutAPhotoRecordStartsFromAFreshOne) {
    // The record is removed before the cut-out is set, so on entry there is a picture but nothing
    // that says where or how large to show it. The photo is then fitted as in a new project: 300
    // by 200 becomes 3.6 by 2.4 units.
    store().removeUsgItemData();
    store().setUsgImageTexture(solid(300, 200));
    enterReady();
    ASSERT_TRUE(photoNode()->activeInHierarchy());
    ASSERT_TRUE(store().getUsgItemData());
    EXPECT_NEAR(photoNode()->get<SpriteRenderer>()->bounds().size.x, 3.6f, 0.01f);
}

TEST_F(WorkspaceEdges, AStickerAddedFromAnEntryIsRecordedSoItsHandlesWork) {
    enterReady();
    // The entry is built by hand in the form the library gives: the node's name serves as the
    // texture name and its sprite as the picture.
    Node* entry = makeNode("cloud_00_1");
    auto* r = entry->add<SpriteRenderer>();
    r->setSprite(Sprite::whole(solid(100, 100)));
    auto* item = entry->add<VelMenuItem>();
    container().addSticker(item);
    step();
    ASSERT_EQ(store().getStickerItemDataList().size(), 1u);
    // The name of the new sticker is made by the store, so it is read from the one record there.
    const std::string name = store().getStickerItemDataList().begin()->first;
    Node* s = scene().find("Items")->findChild(name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->transform.localPosition().xy(), (Vec2{0, 0}));
    s->get<StickerItem>()->duplicate();
    step();
    EXPECT_EQ(store().getStickerItemDataList().size(), 2u);
    s->get<StickerItem>()->removeItem();
    step();
    EXPECT_FALSE(store().getStickerItemData(name));
    // Removing the original takes its own record and leaves the copy's, so the two must not share
    // one.
    EXPECT_EQ(store().getStickerItemDataList().size(), 1u);
}

TEST_F(WorkspaceEdges, TheAddObjectHintShowsOnTheFirstVisitOnly) {
    enterWorkspace();
    EXPECT_TRUE(isActive(node("AddObjectHint")));
    enterWorkspace();
    EXPECT_FALSE(isActive(node("AddObjectHint")));
    // A relaunch starts the app anew, so the visit has to be remembered outside the running scene
    // for the hint to stay away.
    relaunch();
    enterWorkspace();
    EXPECT_FALSE(isActive(node("AddObjectHint")));
}

}  // namespace
}  // namespace gz::test

namespace gz::test {
namespace {

// Stickers whose records were never placed (depth 0, as the library hands them over) show in front
// of the photo on entry: a new project's photo record (depth 0), one at the scene's depth, and one
// lifted earlier in the run by a drag (the shared depth counter has gone past it). Smaller z is in
// front.
TEST_F(WorkspaceEdges, StickersOfDepthZeroComeBackInFrontOfThePhoto) {
    // In the first case everything has depth 0 and a tie is not enough, as the check asks for
    // less. In the last one the photo is at -0.02, so stickers given small depths counted from 0
    // would end up behind it.
    const struct {
        float photoZ, counter;
    } cases[] = {{0, 0}, {-0.001f, 0}, {-0.02f, -0.02f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photoZ);
        store().clearDataForNewProject();
        // The shared counter is static and keeps its value from the case before, so it is set for
        // each case, before entry gives the stickers their depths.
        VelDragg::zOrder = c.counter;
        store().setUsgImageTexture(solid(300, 300));
        auto rec = std::make_shared<UsgItemData>();
        rec->position = {0, 0, c.photoZ};
        store().setUsgItemData(rec);
        StickerItemRecord first = addSticker("heart_00_0");
        StickerItemRecord second = addSticker("star_00_0");
        enterReady();
        step(2);
        // The photo's depth is read from the scene after entry and not taken from the case, since
        // what matters is the order on screen.
        const float photo = photoNode()->transform.localPosition().z;
        for (const StickerItemRecord& s : {first, second}) {
            Node* n = item(s->name);
            ASSERT_TRUE(n);
            EXPECT_LT(n->transform.localPosition().z, photo) << s->name;
        }
    }
}

}  // namespace
}  // namespace gz::test

namespace gz::test {
namespace {

// The layers panel and a sub-panel share the space above the action menu: opening one closes the
// other, so neither hides the other's buttons.
TEST_F(WorkspaceScene, TheLayersPanelAndASubPanelNeverShowTogether) {
    StickerItemRecord rec = addSticker("bow_00_0");
    enterReady();
    item(rec->name)->get<StickerItem>()->setMouseDown();
    step();
    // Fires the entry's own event, as a tap would, so the code that opens the panel runs.
    // Switching the nodes on by hand, as pick() does, would go round the closing of the other
    // panel.
    auto tapEntry = [&](const std::string& path) {
        auto* entry = node(path)->get<VelMenuItem>();
        entry->itemActivateEvent.invoke(entry);
        step();
    };
    tapEntry("ActionMenus/StickerMenu/Container/Opacity");
    ASSERT_TRUE(shown("SubMenu/Opacity"));

    node("Header/LayersButton")->get<VelButton>()->activateDelegate.invoke();
    step();
    EXPECT_TRUE(shown("Header/LayersPanel"));
    EXPECT_FALSE(shown("SubMenu/Opacity"));

    // The layers panel is open now, so the same tap tests the other direction.
    tapEntry("ActionMenus/StickerMenu/Container/Opacity");
    EXPECT_TRUE(shown("SubMenu/Opacity"));
    EXPECT_FALSE(shown("Header/LayersPanel"));
}

}  // namespace
}  // namespace gz::test
