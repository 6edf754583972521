// The software compositor: the photo item laid on the template's own pixels.
#include "export/ExportFixture.h"
#include "export/SaveProjectAsPng.h"

namespace gz::test {
namespace {

class SaveProjectTest : public ExportFixture {
protected:
    static constexpr Color32 kGrey{100, 100, 100, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255},
        kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

    void SetUp() override {
        ExportFixture::SetUp();
        addCamera();
        Ref<Picture> templ = halves(100, 100, kGrey, kGrey);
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
    for (auto [x, y] : {std::pair{26, 26}, {27, 26}, {26, 27}, {27, 27}}) EXPECT_EQ(png->getPixel32(x, y), kBlue) << x << "," << y;
    for (auto [x, y] : {std::pair{25, 26}, {28, 26}, {26, 25}, {26, 28}}) EXPECT_EQ(png->getPixel32(x, y), kWhite) << x << "," << y;
}

TEST_F(SaveProjectTest, SeeThroughItemPixelsKeepTheTemplateAndTheItemsAreaIsOpaque) {
    writer->save();
    Ref<Picture> png = written();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getPixel32(25, 35), kGrey);
    EXPECT_EQ(png->getPixel32(22, 35), kBlack) << "a see-through template pixel under the item turns opaque";
    EXPECT_EQ(png->getPixel32(10, 10), kClear) << "away from the item the template keeps its own alpha";
}

TEST_F(SaveProjectTest, ATurnedItemIsCompositedUprightAndPutBackAfterwards) {
    item->transform().setLocalAngleZ(90);
    Ref<Sprite> own = item->sprite;
    writer->save();
    EXPECT_EQ(item->sprite, own);
    EXPECT_NEAR(item->transform().localRotation().angleZ(), 90, 1e-3);
    Ref<Picture> png = written();
    ASSERT_TRUE(png);
    // The turned copy is a 15-pixel square at twice the scale, so the red quarter, turned to the
    // upper left, lands left of where it was upright.
    EXPECT_EQ(png->getPixel32(39, 39), kGrey);
    EXPECT_EQ(Resources::liveCount("Sprite"), 2u) << "the turned copy's sprite is gone";
}

}  // namespace
}  // namespace gz::test
