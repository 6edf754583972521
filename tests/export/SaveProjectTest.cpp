// The software compositor: the photo item laid on the template's own pixels.
#include "export/ExportFixture.h"
#include "export/SaveProjectAsPng.h"

namespace gz::test {
namespace {

// Checks the pixels SaveProjectAsPng writes when it lays an item sprite over a template. SetUp
// builds a grey template with two see-through pixels and a small item whose quarters differ, then
// points one writer at both sprites and at the filter that picks the blend mode. A test may change
// the mode, the item's angle or the sprites; it then calls save() and reads the result through
// written(). The saves go to one path, so a picture has to be decoded before the next save
// replaces it.
class SaveProjectTest : public ExportFixture {
protected:
    static constexpr Color32 kGrey{100, 100, 100, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255},
        kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

    void SetUp() override {
        ExportFixture::SetUp();
        addCamera();
        Ref<Picture> templ = halves(100, 100, kGrey, kGrey);
        // The two see-through pixels have different jobs: (22, 35) lies under the item's
        // see-through quarter, while (10, 10) lies outside the item, which starts at 20.
        templ->setPixel32(22, 35, kClear);
        templ->setPixel32(10, 10, kClear);
        templ->apply();
        background = addSprite("Template", templ, {0, 0, 1});
        // 10 x 10: white, black below; see-through, red above; one blue pixel in the white.
        Ref<Picture> photo = Picture::create(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) photo->setPixel32(x, y, y < 5 ? (x < 5 ? kWhite : kBlack) : (x < 5 ? kClear : kRed));
        photo->setPixel32(3, 3, kBlue);
        photo->apply();
        // Twice the template's scale; its lower left corner half a pixel into template pixel (20, 20).
        item = addSprite("Item", photo, {-0.195f, -0.195f, 0}, 2);
        filters = makeNode("Filters")->add<SpecialFilters>();
        writer = makeNode("Writer")->add<SaveProjectAsPng>();
        writer->backgroundImage = background;
        writer->itemImage = item;
        writer->specialFilters = filters;
        step();
    }
    Ref<Picture> written() { return decode((dataDir / "app" / "texture.png").string()); }

    SpriteRenderer* background = nullptr;
    SpriteRenderer* item = nullptr;
    SpecialFilters* filters = nullptr;
    SaveProjectAsPng* writer = nullptr;
};

TEST_F(SaveProjectTest, TheItemCoversTwiceItsPixelsAndBlendsByTheMode) {
    struct Case {
        SpecialFilters::FilterType mode;
        Color32 onWhite, onBlack, onRed;
    };
    // Over grey 100, Multiply scales a channel by 100/255: white gives 100, black gives 0 and red
    // (255, 0, 0) gives (100, 0, 0).
    const Case cases[] = {
        {SpecialFilters::FilterType::Original, kWhite, kBlack, kRed},
        {SpecialFilters::FilterType::Multiply, kGrey, kBlack, {100, 0, 0, 255}},
        {SpecialFilters::FilterType::Screen, kWhite, kBlack, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        filters->filterType = c.mode;
        writer->save();
        Ref<Picture> png = written();
        ASSERT_TRUE(png);
        ASSERT_EQ(png->width(), 100);
        // The item spans 20 to 39 on both axes, 10 pixels at twice the size. So 20 and 29 are the
        // first and last columns of the white quarter, 30 starts the black one and (39, 39) is the
        // far corner of the red one.
        EXPECT_EQ(png->getPixel32(20, 20), c.onWhite);
        EXPECT_EQ(png->getPixel32(29, 29), c.onWhite);
        EXPECT_EQ(png->getPixel32(30, 20), c.onBlack);
        EXPECT_EQ(png->getPixel32(39, 39), c.onRed);
        EXPECT_EQ(png->getPixel32(19, 20), kGrey) << "nothing left of the item";
        EXPECT_EQ(png->getPixel32(40, 39), kGrey) << "nothing right of the item";
        EXPECT_EQ(png->getPixel32(39, 40), kGrey) << "nothing above the item";
    }
}

TEST_F(SaveProjectTest, EachItemPixelLandsOnTwoColumnsAndTwoRows) {
    filters->filterType = SpecialFilters::FilterType::Original;
    writer->save();
    Ref<Picture> png = written();
    ASSERT_TRUE(png);
    // Item pixel (3, 3) starts at 20 + 2 x 3 = 26, so blue fills 26 and 27 on both axes. The
    // neighbours at 25 and 28 come from item pixels 2 and 4, which are white.
    for (auto [x, y] : {std::pair{26, 26}, {27, 26}, {26, 27}, {27, 27}}) EXPECT_EQ(png->getPixel32(x, y), kBlue) << x << "," << y;
    for (auto [x, y] : {std::pair{25, 26}, {28, 26}, {26, 25}, {26, 28}}) EXPECT_EQ(png->getPixel32(x, y), kWhite) << x << "," << y;
}

TEST_F(SaveProjectTest, SeeThroughItemPixelsKeepTheTemplateAndTheItemsAreaIsOpaque) {
    writer->save();
    Ref<Picture> png = written();
    ASSERT_TRUE(png);
    // Template pixel (25, 35) is 5 and 15 pixels into the item, which halves and rounds down to
    // item pixel (2, 7), in the see-through quarter.
    EXPECT_EQ(png->getPixel32(25, 35), kGrey);
    EXPECT_EQ(png->getPixel32(22, 35), kBlack) << "a see-through template pixel under the item turns opaque";
    EXPECT_EQ(png->getPixel32(10, 10), kClear) << "away from the item the template keeps its own alpha";
}

TEST_F(SaveProjectTest, ATurnedItemIsCompositedUprightAndPutBackAfterwards) {
    item->transform().setLocalAngleZ(90);
    // Holding a reference keeps the original sprite alive during the save, so equal pointers
    // afterwards mean the same sprite and not a new one at a reused address.
    Ref<Sprite> own = item->sprite;
    writer->save();
    EXPECT_EQ(item->sprite, own);
    EXPECT_NEAR(item->transform().localRotation().angleZ(), 90, 1e-3);
    Ref<Picture> png = written();
    ASSERT_TRUE(png);
    // The turned copy is a 15-pixel square at twice the scale, so the red quarter, turned to the
    // upper left, lands left of where it was upright.
    EXPECT_EQ(png->getPixel32(39, 39), kGrey);
    // The two left are the template's sprite and the photo's, both made in SetUp.
    EXPECT_EQ(Resources::liveCount("Sprite"), 2u) << "the turned copy's sprite is gone";
}

TEST_F(SaveProjectTest, TurnedOrUprightTheItemLandsWhereTheScreenShowsItAtAnyPixelsPerUnit) {
    // A 10 x 10 item in four quadrants, drawn 20 template pixels wide with its centre on template
    // pixel (60, 40): upright it covers x 50..69 and y 30..49; a quarter turn counter-clockwise moves
    // each quadrant one place round.
    static constexpr Color32 kGreen{0, 255, 0, 255};
    Ref<Picture> quads = Picture::create(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            quads->setPixel32(x, y, y < 5 ? (x < 5 ? kWhite : kBlack) : (x < 5 ? kGreen : kRed));
    quads->apply();
    struct Case {
        float templatePpu, itemPpu;
        float angle;
        Color32 lowerLeft, lowerRight, upperLeft, upperRight;
    };
    // In the 90 degree rows the lower left shows green, which was the upper left quadrant when
    // upright.
    const Case cases[] = {
        {100, 100, 0, kWhite, kBlack, kGreen, kRed},  {200, 200, 0, kWhite, kBlack, kGreen, kRed},
        {200, 100, 0, kWhite, kBlack, kGreen, kRed},  {100, 200, 0, kWhite, kBlack, kGreen, kRed},
        {100, 100, 90, kGreen, kWhite, kRed, kBlack}, {200, 200, 90, kGreen, kWhite, kRed, kBlack},
        {200, 100, 90, kGreen, kWhite, kRed, kBlack}, {100, 200, 90, kGreen, kWhite, kRed, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.templatePpu << " ppu, item " << c.itemPpu << " ppu, "
                                        << c.angle << " degrees");
        Node* t = makeNode("Template200");
        auto* templ = t->add<SpriteRenderer>();
        templ->setSprite(
            Sprite::create(halves(100, 100, kGrey, kGrey), Rect(0, 0, 100, 100), {0.5f, 0.5f}, c.templatePpu));
        const float px = 1 / c.templatePpu;  // one template pixel in world units
        Node* i = makeNode("Item200", {10 * px, -10 * px, -0.1f});
        // The scale cancels the item's own pixels per unit. With the template at 200 and the item
        // at 100 it is 1, so 10 item pixels are 0.1 units, which is 20 template pixels of 0.005.
        i->transform.setLocalScale({2 * c.itemPpu / c.templatePpu, 2 * c.itemPpu / c.templatePpu, 1});
        i->transform.setLocalAngleZ(c.angle);
        auto* shown = i->add<SpriteRenderer>();
        shown->setSprite(Sprite::create(quads, Rect(0, 0, 10, 10), {0.5f, 0.5f}, c.itemPpu));
        writer->backgroundImage = templ;
        writer->itemImage = shown;
        // The filter mode is not set in this test. The expected colours are the item's own, so the
        // initial mode has to leave them unblended.
        writer->save();
        Ref<Picture> png = written();
        ASSERT_TRUE(png);
        // The samples keep at least four pixels from a quadrant's edge, and the ones beside the
        // item keep three from its outline. A turn that rounds by one item pixel, two template
        // pixels here, doesn't upset them.
        EXPECT_EQ(png->getPixel32(54, 34), c.lowerLeft);
        EXPECT_EQ(png->getPixel32(65, 34), c.lowerRight);
        EXPECT_EQ(png->getPixel32(54, 45), c.upperLeft);
        EXPECT_EQ(png->getPixel32(65, 45), c.upperRight);
        for (auto [x, y] : {std::pair{47, 40}, {72, 40}, {60, 52}, {60, 27}})
            EXPECT_EQ(png->getPixel32(x, y), kGrey) << "beside the item: " << x << "," << y;
        t->destroy();
        i->destroy();
        step();
    }
}

}  // namespace
}  // namespace gz::test
