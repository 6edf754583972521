/*
 * Checks the ownership rules of the project store: which calls destroy a picture, which only let
 * go of it, and what becomes of the text, sticker and photo records beside it. The tests tell the
 * cases apart in two ways. A local reference that turns false means the picture was destroyed
 * while still held, and a drop in the live picture count shows that one without a holder was
 * freed. The fixture builds the app objects anew for each test, so slots and the sticker counter
 * don't carry over.
 */
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "store/StoreFixture.h"
#include "toolkit/VelMenuItem.h"

namespace gz::test {

using Store = StoreFixture;

// Runs the same replacement through member pointers for each slot. With only the two test pictures
// alive, the count goes from 2 to 1 where the old one is destroyed, and stays at 2 for the mask.
TEST_F(Store, SlotSettersDestroyTheReplacedPictureAtOnceExceptTheMask) {
    struct Case {
        const char* slot;
        void (Manager::*set)(Ref<Picture>);
        Ref<Picture> (Manager::*get)() const;
        bool destroysOld;
    };
    const Case cases[] = {
        {"cameraCaptureTexture", &Manager::setCameraCaptureTexture, &Manager::getCameraCaptureTexture, true},
        {"croppedAdjustTexture", &Manager::setCroppedAdjustTexture, &Manager::getCroppedAdjustTexture, true},
        {"usgImageTexture", &Manager::setUsgImageTexture, &Manager::getUsgImageTexture, true},
        {"basePixels", &Manager::setBasePixels, &Manager::getBasePixels, true},
        {"shadowMaskPixels", &Manager::setShadowMaskPixels, &Manager::getShadowMaskPixels, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Manager& m = store();
        Ref<Picture> first = picture(), second = picture();
        (m.*c.set)(first);
        (m.*c.set)(first);  // storing the held picture again must not destroy it
        ASSERT_TRUE(first);
        // Counted once both pictures exist, so the difference after the next call comes from the
        // replacement alone. Comparing with a baseline also keeps the check independent of
        // pictures alive elsewhere.
        size_t live = Resources::liveCount("Picture");
        (m.*c.set)(second);
        EXPECT_EQ((m.*c.get)(), second);
        // The local reference still holds the old picture here, so losing its last holder can't
        // explain a false value; the setter has to destroy it outright.
        EXPECT_EQ(static_cast<bool>(first), !c.destroysOld);
        EXPECT_EQ(Resources::liveCount("Picture"), c.destroysOld ? live - 1 : live);
        // The rows share one store, so the slots are emptied before the next one. The mask needs
        // its own call because the project reset leaves it in place.
        m.clearDataForNewProject();
        m.clearShadowMaskPixels();
    }
}

TEST_F(Store, CroppedPictureEmptiesTheCaptureSlotWithoutDestroyingItsPicture) {
    Manager& m = store();
    // Both pictures stay referenced locally, which lets the test tell an emptied slot from a
    // destroyed picture.
    Ref<Picture> capture = picture(), crop = picture();
    m.setCameraCaptureTexture(capture);
    m.setCroppedAdjustTexture(crop);
    EXPECT_FALSE(m.getCameraCaptureTexture());
    EXPECT_TRUE(capture);
    EXPECT_EQ(m.getCroppedAdjustTexture(), crop);

    // With nobody else holding the capture, the setter's sweep frees it.
    m.setCameraCaptureTexture(picture());
    // The unnamed capture is already in its slot and so is part of this count. Storing the same
    // crop again creates nothing, which leaves the capture as the one picture that can go missing.
    size_t live = Resources::liveCount("Picture");
    m.setCroppedAdjustTexture(crop);
    EXPECT_EQ(Resources::liveCount("Picture"), live - 1);
}

TEST_F(Store, ClearingTheCaptureDestroysEvenARetainedPicture) {
    Manager& m = store();
    m.clearCameraCaptureTexture();  // empty slot: nothing happens
    Ref<Picture> capture = picture();
    // Neither this flag nor the local reference may save the picture: an explicit clear destroys
    // it regardless.
    capture->retained = true;
    m.setCameraCaptureTexture(capture);
    m.clearCameraCaptureTexture();
    EXPECT_FALSE(capture);
    EXPECT_FALSE(m.getCameraCaptureTexture());
}

// The mask setter leaves the replaced picture alive, so two masks exist when the clear runs. It
// must reach only the one now in the slot; the older one remains its holder's concern.
TEST_F(Store, ClearingTheMaskDestroysOnlyTheMaskInTheSlot) {
    Manager& m = store();
    Ref<Picture> older = picture(), newer = picture();
    m.setShadowMaskPixels(older);
    m.setShadowMaskPixels(newer);
    m.clearShadowMaskPixels();
    EXPECT_TRUE(older);
    EXPECT_FALSE(newer);
    EXPECT_FALSE(m.getShadowMaskPixels());
}

TEST_F(Store, RemovingThePhotoItemEmptiesItsRecordAndSlotButKeepsThePicture) {
    Manager& m = store();
    Ref<Picture> cutOut = picture();
    m.setUsgImageTexture(cutOut);
    // Unlike the clear calls for the capture and the mask, this one lets go of the picture without
    // destroying it, so code that still holds the cut-out can go on using it.
    m.removeUsgItemData();
    EXPECT_FALSE(m.getUsgItemData());
    EXPECT_FALSE(m.getUsgImageTexture());
    EXPECT_TRUE(cutOut);
    m.setUsgItemDataStartScale(true);  // no record: nothing to set
    EXPECT_FALSE(m.getUsgItemData());
}

TEST_F(Store, ResetEmptiesTheProjectButKeepsMaskHintsAndStickerCounter) {
    Manager& m = store();
    Ref<Picture> capture = picture(), mask = picture();
    m.setCameraCaptureTexture(capture);
    // Passed without a local reference, so the slot is its only holder in this test. That is why
    // the reset costs exactly one live picture, while the capture and the mask survive.
    m.setBasePixels(picture());
    m.setShadowMaskPixels(mask);
    m.activeScene = "Workspace";
    m.previousScene = "Eraser";
    m.setRememberScene("Menu");
    m.setTextItemData("TextItem1", std::make_shared<TextItemData>());
    // Two stickers bring the counter to 2. The reset empties their table but not the counter, so
    // the next sticker is number 3 rather than 1 again.
    m.addStickerItem("heart_01_0", nullptr, nullptr, false);
    m.addStickerItem("star_02_1", nullptr, nullptr, true);
    m.getUsgItemData()->filter = "Multiply";
    m.addStickerMenuState("Stickers", {1, 2, 3});
    m.popUpData.popUpFrameComplete = true;
    Node* hint = makeNode("Hint");
    m.popUpFrame = hint;
    size_t live = Resources::liveCount("Picture");

    m.clearDataForNewProject();

    EXPECT_FALSE(m.getCameraCaptureTexture());
    EXPECT_TRUE(capture) << "emptied, not destroyed";
    EXPECT_EQ(Resources::liveCount("Picture"), live - 1) << "the unheld base picture goes to the sweep";
    EXPECT_EQ(m.getShadowMaskPixels(), mask);
    // The joined string is empty only if all three scene names are.
    EXPECT_EQ(m.activeScene + m.previousScene + m.rememberedScene, "");
    EXPECT_TRUE(m.getTextItemDataList().empty());
    EXPECT_TRUE(m.getStickerItemDataList().empty());
    // After a reset there is a photo record again with default values, whereas removing the photo
    // item leaves none. The filter set earlier must not show through.
    ASSERT_TRUE(m.getUsgItemData());
    EXPECT_EQ(m.getUsgItemData()->scale, Vec3(1, 1, 1));
    EXPECT_EQ(m.getUsgItemData()->opacity, 1.0f);
    EXPECT_EQ(m.getUsgItemData()->filter, "");
    EXPECT_EQ(m.getStickerMenuState("Stickers"), Vec3(0, 0, 0));
    EXPECT_TRUE(m.popUpData.popUpFrameComplete);
    EXPECT_EQ(m.popUpFrame, hint);

    // Sticker names never repeat within a run.
    EXPECT_EQ(m.addStickerItem("moon_03_0", nullptr, nullptr, false)->name, "StickerItem3");
    EXPECT_EQ(m.stickerCounter, 3);
}

TEST_F(Store, TextItemsAddOnlyUnderANewNameAndSetReplaces) {
    Manager& m = store();
    auto first = std::make_shared<TextItemData>(), second = std::make_shared<TextItemData>();
    first->text = "first";
    second->text = "second";
    m.addTextItem("TextItem1", first);
    // The name is taken, so this add is ignored and the first record stays. Replacing it takes the
    // set call further down.
    m.addTextItem("TextItem1", second);
    EXPECT_EQ(m.getTextItemData("TextItem1"), first);
    EXPECT_EQ(m.getTextItemDataList().size(), 1u);
    m.setTextItemData("TextItem1", second);
    EXPECT_EQ(m.getTextItemData("TextItem1"), second);
    EXPECT_FALSE(m.getTextItemData("textitem1")) << "names are case-sensitive";
    m.removeTextItem("TextItem1");
    // Removing a name that is already gone must do no harm.
    m.removeTextItem("TextItem1");
    EXPECT_FALSE(m.getTextItemData("TextItem1"));
}

TEST_F(Store, AStickerRecordFilledInAfterCreationIsWhatTheTableHolds) {
    Manager& m = store();
    Ref<Picture> texture = picture();
    Ref<Sprite> sprite = Sprite::whole(texture);
    StickerItemRecord record = m.addStickerItem("heart_01_1", sprite, texture, true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "StickerItem1");
    EXPECT_EQ(record->textureName, "heart_01_1");
    EXPECT_EQ(record->scale, Vec3(1, 1, 1));
    EXPECT_EQ(record->sprite, sprite);
    EXPECT_EQ(record->texture, texture);
    EXPECT_TRUE(record->changeColorEnable);
    // The returned record is shared with the table, not a copy of it, so a later write through it
    // must show up in a look-up by name.
    record->opacity = 0.25f;  // as a duplicate fills in its copy
    EXPECT_EQ(m.getStickerItemData("StickerItem1")->opacity, 0.25f);
    EXPECT_FALSE(m.getStickerItemData("StickerItem2"));
}

TEST_F(Store, AStickerFromAMenuEntryTakesItsNodeNameAndSprite) {
    Manager& m = store();
    Node* node = makeNode("heart_01_1");
    Ref<Picture> texture = picture();
    node->add<SpriteRenderer>()->setSprite(Sprite::whole(texture));
    auto* entry = node->add<VelMenuItem>();
    // The cast picks the overload that takes a menu entry. A null entry yields no record and must
    // not use up a sticker number.
    EXPECT_FALSE(m.addStickerItem(static_cast<VelMenuItem*>(nullptr)));
    EXPECT_EQ(m.stickerCounter, 0);

    StickerItemRecord record = m.addStickerItem(entry);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->textureName, "heart_01_1");
    EXPECT_EQ(record->texture, texture);
    EXPECT_EQ(record->sprite, node->get<SpriteRenderer>()->sprite);
    EXPECT_FALSE(record->changeColorEnable) << "no colouring component on the entry";

    // Looked up by name at run time because the type may not be registered. The skip comes last,
    // so the expectations above have run either way.
    const TypeDesc* colouring = TypeRegistry::global().find("ColorForSticker");
    if (!colouring) GTEST_SKIP() << "ColorForSticker is not registered in this build";
    node->addByType(*colouring);
    EXPECT_TRUE(m.addStickerItem(entry)->changeColorEnable);
}

// The four nodes pair an active and an inactive one on each side. Being hidden therefore can't
// explain the outcome: inactive nodes are reached too, and the node's name decides which materials
// keep their flag.
TEST_F(Store, SetFlagToCleanReleasesEveryMaterialButTheItemParts) {
    auto addRenderer = [&](const char* name, bool active) {
        Node* n = makeNode(name);
        auto* r = n->add<SpriteRenderer>();
        r->material().retained = true;
        n->setActive(active);
        return r;
    };
    SpriteRenderer* plain = addRenderer("Background", true);
    SpriteRenderer* hidden = addRenderer("HiddenPanel", false);
    SpriteRenderer* sticker = addRenderer("StickerItem", true);
    SpriteRenderer* close = addRenderer("ItemCloseButton", false);
    store().setFlagToClean();
    EXPECT_FALSE(plain->material().retained);
    EXPECT_FALSE(hidden->material().retained);
    EXPECT_TRUE(sticker->material().retained);
    EXPECT_TRUE(close->material().retained);
}

}  // namespace gz::test
