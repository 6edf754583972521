// Stickers on the workspace: the colour rule and recolouring, opacity, flip, duplicate, removal,
// and what comes back after the workspace is left and entered again.

#include <cmath>

#include "workspace/ItemsFixture.h"
#include "workspace/ScaleAndRotateForSticker.h"

namespace gz::test {
namespace {

// Records are put in the store first and turned into items by enterWorkspace(). Items are named
// StickerItem1, StickerItem2 and so on in the order of their records, and a duplicate takes the
// next number.
class StickerItems : public ItemsFixture {};

TEST_F(StickerItems, AColourableStickerShowsBlackUntilASwatchPaintsItKeepingItsOpacity) {
    addStickerRecord("heart_00_1", true);
    enterWorkspace();
    SpriteRenderer& r = renderer("StickerItem1");
    EXPECT_EQ(r.shaderName(), Material::kTextShader);
    EXPECT_EQ(r.color, Color(0, 0, 0, 1));
    EXPECT_TRUE(Log::contains("Name: heart_00_1"));

    sticker("StickerItem1").setMouseDown();
    EXPECT_TRUE(scene().find("ColorButton")->activeSelf());
    // The opacity is set before the swatch is picked, so the pick has to keep an alpha that is no
    // longer the initial 1.
    setSlider(0.5f);
    pick("Color", "color3");
    const Color c = swatch("color3");
    EXPECT_EQ(r.color, Color(c.r, c.g, c.b, 0.5f));
    EXPECT_TRUE(Log::contains(" id: color3"));

    // The same swatch again changes and logs nothing.
    Log::clear();
    step();
    EXPECT_FALSE(Log::contains("id: color3"));

    // Two swatches selected in one frame: both apply in menu order, the later one wins.
    Node* colours = scene().find("SubMenu/Color/Container");
    colours->findChild("color2")->get<VelMenuItem>()->selected = true;
    colours->findChild("color8")->get<VelMenuItem>()->selected = true;
    colours->findChild("color3")->get<VelMenuItem>()->selected = false;
    step();
    // Each log line gives the previous id and then the new one, so the pair proves the order:
    // color3 to color2, then color2 to color8. The first pick above had no previous id, hence the
    // leading space in the text it looks for.
    EXPECT_TRUE(Log::contains("color3 id: color2"));
    EXPECT_TRUE(Log::contains("color2 id: color8"));
    EXPECT_EQ(sticker("StickerItem1").currentColor, "color8");
    const Color blue = swatch("color8");
    EXPECT_EQ(r.color, Color(blue.r, blue.g, blue.b, 0.5f));
}

TEST_F(StickerItems, TheThirdNamePartDecidesColourNotTheMenuMarker) {
    struct Case {
        std::string textureName;
        bool marker;
        bool colourable;
    };
    // The marker is the opposite of the expected result in each row, so code that read the marker
    // instead of the name would fail all five. Split at the underscores, "heart_00_1" and
    // "word_1_1_0" both have "1" as their third part, while "badge_00_10" has "10".
    const std::vector<Case> cases = {
        {"heart_00_1", false, true},  {"emoji_1f476_0", true, false},
        {"shape_1", true, false},      // too few parts: not colourable
        {"word_1_1_0", false, true},   // later parts do not matter
        {"badge_00_10", true, false},  // "1" exactly
    };
    for (const Case& c : cases) addStickerRecord(c.textureName, c.marker);
    enterWorkspace();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].textureName);
        const std::string name = "StickerItem" + std::to_string(i + 1);
        EXPECT_EQ(sticker(name).changeColorEnable, cases[i].colourable);
        EXPECT_EQ(renderer(name).shaderName() == Material::kTextShader, cases[i].colourable);
        EXPECT_EQ(renderer(name).color, cases[i].colourable ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1));
        // Selecting the stickers in turn makes the button follow the selection: on, off, off, on,
        // off. The last one is not colourable, which the check after the loop relies on.
        sticker(name).setMouseDown();
        EXPECT_EQ(scene().find("ColorButton")->activeSelf(), cases[i].colourable);
    }
    // An ordinary sticker hides the colour panel when it is selected.
    EXPECT_FALSE(scene().find("SubMenu/Color")->activeSelf());
}

TEST_F(StickerItems, FlipTogglesAndTheMirrorComesBackWithTheRecord) {
    addStickerRecord("star_01_0");
    addStickerRecord("moon_00_0");
    enterWorkspace();
    sticker("StickerItem1").setFlip();
    sticker("StickerItem1").setFlip();
    EXPECT_FALSE(renderer("StickerItem1").flipX);
    EXPECT_FALSE(sticker("StickerItem1").isFlipped());
    sticker("StickerItem2").setFlip();
    // Item 1 was flipped twice and item 2 once, so the two records must differ. Items are looked
    // up by name again after the return rather than kept from before it.
    leaveAndComeBack();
    EXPECT_FALSE(store().getStickerItemData("StickerItem1")->flipped);
    EXPECT_TRUE(store().getStickerItemData("StickerItem2")->flipped);
    EXPECT_FALSE(renderer("StickerItem1").flipX);
    EXPECT_TRUE(renderer("StickerItem2").flipX);
}

TEST_F(StickerItems, ADuplicateKeepsColourOpacityScaleAndTurnButNotTheMirrorAndStartsAtTheOrigin) {
    addStickerRecord("heart_00_1", true);
    enterWorkspace();
    StickerItem& first = sticker("StickerItem1");
    first.setMouseDown();
    pick("Color", "color3");
    first.setOpacity(0.7f);
    first.setFlip();
    Node* n = item("StickerItem1");
    // A place away from the origin, so that a copy that also took the position would be noticed.
    n->transform.setLocalPosition({1.5f, -1, n->transform.localPosition().z});
    n->transform.setLocalAngleZ(30);
    n->transform.setLocalScale({2, 2, 1});
    n->get<ScaleAndRotateForSticker>()->totalRot = 30;

    first.duplicate();
    step();
    EXPECT_TRUE(Log::contains("Duplicate"));
    Node* copy = item("StickerItem2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform.localPosition().xy(), Vec2(0, 0));
    EXPECT_NEAR(copy->transform.localRotation().angleZ(), 30, 1e-3);
    EXPECT_EQ(copy->transform.localScale(), Vec3(2, 2, 1));
    EXPECT_EQ(copy->get<ScaleAndRotateForSticker>()->totalRot, 30);
    EXPECT_FALSE(copy->get<SpriteRenderer>()->flipX);
    const Color c = swatch("color3");
    EXPECT_EQ(copy->get<SpriteRenderer>()->color, Color(c.r, c.g, c.b, 0.7f));
    // The copy has the tint but not the swatch id: its colour equals color3 while currentColor is
    // empty.
    EXPECT_EQ(copy->get<StickerItem>()->currentColor, "");
    ASSERT_TRUE(store().getStickerItemData("StickerItem2"));
    EXPECT_EQ(store().getStickerItemData("StickerItem2")->textureName, "heart_00_1");
}

TEST_F(StickerItems, ARemovedStickerAndItsRecordStayGone) {
    addStickerRecord("star_01_0");
    addStickerRecord("moon_00_0");
    enterWorkspace();
    // Selected before it is removed, so the removal must also clear the active item and hide the
    // header.
    sticker("StickerItem1").setMouseDown();
    sticker("StickerItem1").removeItem();
    step();
    EXPECT_EQ(item("StickerItem1"), nullptr);
    EXPECT_FALSE(store().getStickerItemData("StickerItem1"));
    EXPECT_EQ(StickerItem::itemActive(), nullptr);
    EXPECT_FALSE(scene().find("Header")->activeSelf());
    leaveAndComeBack();
    EXPECT_EQ(item("StickerItem1"), nullptr);
    // The remaining sticker keeps its number; it does not move up into the free name.
    EXPECT_NE(item("StickerItem2"), nullptr);
}

TEST_F(StickerItems, PlaceScaleTurnColourAndOpacityComeBackAfterLeaving) {
    addStickerRecord("heart_00_1", true);
    enterWorkspace();
    StickerItem& s = sticker("StickerItem1");
    s.setMouseDown();
    pick("Color", "color8");
    setSlider(0.4f);
    Node* n = item("StickerItem1");
    // The depth is read and put back unchanged, since only x and y are being moved, and the whole
    // vector is compared after the return.
    const float z = n->transform.localPosition().z;
    n->transform.setLocalPosition({-1, 2, z});
    n->transform.setLocalAngleZ(-45);
    n->transform.setLocalScale({1.5f, 1.5f, 1});
    leaveAndComeBack();

    Node* back = item("StickerItem1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->transform.localPosition(), Vec3(-1, 2, z));
    EXPECT_NEAR(back->transform.localRotation().angleZ(), -45, 1e-3);
    EXPECT_EQ(back->transform.localScale(), Vec3(1.5f, 1.5f, 1));
    const Color c = swatch("color8");
    EXPECT_EQ(back->get<SpriteRenderer>()->color, Color(c.r, c.g, c.b, 0.4f));
    EXPECT_EQ(back->get<StickerItem>()->currentColor, "color8");
}

TEST_F(StickerItems, AnItemLookedUpByAWrongNameFailsThisTestWithTheNameNotTheRun) {
    addStickerRecord("moon_00_0");
    enterWorkspace();
    EXPECT_EQ(item("StickerItem9"), nullptr);
    // item() answers a miss with null, while sticker() throws. The failure line inside the try is
    // reached only if no exception came, and the message must hold the name that was asked for.
    try {
        sticker("StickerItem9").setMouseDown();
        ADD_FAILURE() << "a missing item was handed out";
    } catch (const LookupMiss& miss) {
        EXPECT_STREQ(miss.what(), "not found: item \"StickerItem9\"");
    }
    // The node exists this time, but it is the wrong kind, and that must count as a miss too.
    EXPECT_THROW(text("StickerItem1"), LookupMiss) << "a sticker is no text item";
}

TEST_F(StickerItems, APlainStickersFitFlagAndOpacitySurviveEveryRoundTrip) {
    // Plain (not colourable): its build resets the tint to white, which must not undo the opacity.
    addStickerRecord("moon_00_0");
    enterWorkspace();
    sticker("StickerItem1").setMouseDown();
    setSlider(0.3f);
    // Each trip starts from what the one before stored, so three trips would show an opacity or
    // flag that is lost only on a later save.
    for (int trip = 1; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        leaveAndComeBack();
        ASSERT_NE(item("StickerItem1"), nullptr);
        EXPECT_TRUE(sticker("StickerItem1").isSetStartScale) << "fitted once, fitted for good";
        EXPECT_TRUE(store().getStickerItemData("StickerItem1")->isSetStartScale);
        EXPECT_EQ(renderer("StickerItem1").color, Color(1, 1, 1, 0.3f));
    }
}

TEST_F(StickerItems, TheHandleScalesByAThirdOfTheFingerMoveAndStopsShrinkingBelowNineTenths) {
    addStickerRecord("big_00_0", false, 200, 200);  // 2 x 2 units at scale 1
    addStickerRecord("thin_00_0", false, 200, 50);  // 2 x 0.5: already below the limit
    enterWorkspace();
    // Recentres the item, lets one frame see the finger at the start, presses, moves, and lets
    // another frame apply the move before the release. Only the position is reset, so the scale
    // carries over from one call to the next.
    auto drag = [&](const std::string& name, Vec2 from, Vec2 to) {
        Node* n = item(name);
        n->transform.setLocalPosition({0, 0, n->transform.localPosition().z});
        shell->moveTo(shell->worldToScreen(from));
        step();
        n->get<ScaleAndRotateForSticker>()->rotateScaleButtonMouseDown();
        shell->moveTo(shell->worldToScreen(to));
        step();
        n->get<ScaleAndRotateForSticker>()->rotateScaleButtonMouseUp();
        return n->transform.localScale();
    };
    // Moving 0.3 units outward adds 0.3 / 3 = 0.1, giving 1.1. The next drag goes 0.6 inward and
    // takes off 0.2, giving 0.9.
    EXPECT_NEAR(drag("StickerItem1", {2, 0}, {2.3f, 0}).x, 1.1f, 1e-4f);
    EXPECT_NEAR(drag("StickerItem1", {2, 0}, {1.4f, 0}).x, 0.9f, 1e-4f);
    // 0.9 x 2 = 1.8 units wide and high: shrinking still works, by the same amount on both axes.
    EXPECT_NEAR(drag("StickerItem1", {2, 0}, {1.7f, 0}).y, 0.8f, 1e-4f);
    // This sticker is 0.5 units high, under the limit of 0.9, so shrinking is refused on both
    // axes; growing from there still works.
    EXPECT_EQ(drag("StickerItem2", {2, 0}, {1.7f, 0}), Vec3(1, 1, 1));
    EXPECT_NEAR(drag("StickerItem2", {2, 0}, {2.3f, 0}).x, 1.1f, 1e-4f);
}

// Two fingers on the selected sticker scale it by the spread's ratio, turn it with the line between
// them and carry it with their midpoint; two fingers beside it leave it be.
TEST_F(StickerItems, TwoFingersOnTheStickerScaleTurnAndCarryIt) {
    struct Case {
        const char* what;
        Vec2 at;  // world point between the fingers
        bool moves;
    };
    const std::vector<Case> cases = {{"on the sticker", {0.2f, 0.1f}, true}, {"beside it", {0, -3.5f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addStickerRecord("big_00_0", false, 200, 200);  // 2 x 2 units at scale 1
        enterWorkspace();
        Node* n = item("StickerItem1");
        const float z = n->transform.localPosition().z;
        n->transform.setLocalPosition({0, 0, z});
        sticker("StickerItem1").setMouseDown();
        step();

        // 100 pixels apart and level, then 200 apart and turned by 30 degrees about a point
        // 40 pixels to the right.
        const Vec2 mid = shell->worldToScreen(c.at);
        shell->input().touchBegin(0, mid - Vec2{50, 0});
        shell->input().touchBegin(1, mid + Vec2{50, 0});
        // One frame with both fingers at rest, so the gesture begins from a spread of 100 pixels.
        step();
        const int frames = 6;
        for (int k = 1; k <= frames; ++k) {
            // f runs from 1/6 to 1. Half the spread goes from 50 towards 100 pixels and a, in
            // radians, towards 30 degrees (57.29578 is the degrees in a radian), so the last frame
            // has a spread of 200 and the centre 40 pixels to the right.
            const float f = static_cast<float>(k) / frames, half = 50 + 50 * f, a = 30 * f / 57.29578f;
            const Vec2 centre = mid + Vec2{40 * f, 0}, arm{half * std::cos(a), half * std::sin(a)};
            shell->input().touchMove(0, centre - arm);
            shell->input().touchMove(1, centre + arm);
            step();
        }
        shell->input().touchEnd(1, {}), shell->input().touchEnd(0, {});
        step();

        const Vec3 scale = n->transform.localScale();
        const Vec2 at = shell->worldToScreen(n->transform.localPosition().xy());
        if (!c.moves) {
            EXPECT_EQ(scale, Vec3(1, 1, 1));
            EXPECT_NEAR(n->transform.localRotation().angleZ(), 0, 1e-3);
            EXPECT_EQ(n->transform.localPosition(), Vec3(0, 0, z));
            continue;
        }
        EXPECT_NEAR(scale.x, 2, 1e-3f);
        EXPECT_NEAR(scale.y, 2, 1e-3f);
        EXPECT_NEAR(n->transform.localRotation().angleZ(), 30, 1e-2);
        // The sticker's centre sat (-0.2, -0.1) from the midpoint; now twice as far, turned by 30
        // degrees, from the midpoint's new place.
        const Vec2 offset = shell->worldToScreen({0, 0}) - mid, a{std::cos(30 / 57.29578f), std::sin(30 / 57.29578f)};
        const Vec2 want = mid + Vec2{40, 0} + Vec2{offset.x * a.x - offset.y * a.y, offset.x * a.y + offset.y * a.x} * 2;
        EXPECT_NEAR(at.x, want.x, 0.1f);
        EXPECT_NEAR(at.y, want.y, 0.1f);
    }
}

TEST_F(StickerItems, WithoutAStoreLinkNothingIsWritten) {
    addStickerRecord("star_01_0");
    enterWorkspace();
    StickerItem& s = sticker("StickerItem1");
    // Cuts the item's link to the store. The new opacity of 0.25 differs from the stored 1, so a
    // write by either call below would show.
    s.sharedManager = nullptr;
    s.setOpacity(0.25f);
    s.setDataToManager();
    EXPECT_EQ(store().getStickerItemData("StickerItem1")->opacity, 1);
}

}  // namespace
}  // namespace gz::test
