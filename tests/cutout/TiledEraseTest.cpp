#include <algorithm>
#include <cmath>

#include "cutout/CutoutFixture.h"
#include "cutout/SplitAndMaskedImage.h"
#include "platform/render/SpriteRenderer.h"

namespace gz::test {

class TiledErase : public CutoutFixture {
protected:
    void start(Ref<Picture> picture) {
        addCamera();
        tiles = makeNode("Tiles")->add<SplitAndMaskedImage>();
        tiles->source = picture;
        step();
    }

    // The working picture's pixel (x, y), read through the tile that holds it.
    Color32 pixel(int x, int y) const {
        const int tw = tiles->texture->width() / 2, th = tiles->texture->height() / 2;
        const int col = x / tw, row = y / th;
        return tiles->tilePicture(col + (1 - row) * 2)->getPixel32(x - tw * col, y - th * row);
    }

    SplitAndMaskedImage* tiles = nullptr;
};

TEST(TiledEraseCopy, AnOddSourceIsCutToEvenSizesOneRowUp) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{401, 300}, Case{401, 301}, Case{400, 301}}) {
        Ref<Picture> source = CutoutFixture::tracer(c.w, c.h);
        Ref<Picture> even = SplitAndMaskedImage::evenCopy(*source);
        EXPECT_EQ(even->width(), 400);
        EXPECT_EQ(even->height(), 300);
        for (auto [x, y] : {std::pair{0, 0}, {399, 298}, {123, 45}})
            EXPECT_EQ(even->getPixel32(x, y), CutoutFixture::code(x, y + 1)) << c.w << " x " << c.h;
        // With an even height the last row reads past the source's top, which clamps to it.
        EXPECT_EQ(even->getPixel32(7, 299), CutoutFixture::code(7, std::min(300, c.h - 1)));
        source->destroy();
        even->destroy();
    }
}

TEST_F(TiledErase, AnOddSourceGetsAWorkingCopyAndHalfSizeTiles) {
    Ref<Picture> source = tracer(401, 300);
    start(source);
    ASSERT_TRUE(tiles->texture);
    EXPECT_NE(tiles->texture, source);
    EXPECT_EQ(tiles->texture->width(), 400);
    EXPECT_EQ(tiles->tilePicture(0)->width(), 200);
    EXPECT_EQ(tiles->tilePicture(0)->height(), 150);
    EXPECT_EQ(pixel(10, 20), code(10, 21));
}

TEST_F(TiledErase, AnEvenSourceIsUsedAsItIsAndSplitIntoQuartersFromTheTop) {
    Ref<Picture> source = tracer(400, 300);
    start(source);
    EXPECT_EQ(tiles->texture, source);
    ASSERT_EQ(tiles->objectParts.size(), 4u);
    // Tile 0 is the top left quarter: its lowest row is the picture's row 150.
    EXPECT_EQ(tiles->tilePicture(0)->getPixel32(0, 0), code(0, 150));
    EXPECT_EQ(tiles->tilePicture(1)->getPixel32(0, 0), code(200, 150));
    EXPECT_EQ(tiles->tilePicture(2)->getPixel32(199, 149), code(199, 149));
    EXPECT_EQ(tiles->tilePicture(3)->getPixel32(199, 0), code(399, 0));
    for (int y = 0; y < 300; y += 37)
        for (int x = 0; x < 400; x += 23) ASSERT_EQ(pixel(x, y), code(x, y)) << x << ", " << y;
}

TEST_F(TiledErase, TheTilesMeetAtTheOriginAndShowTheWholePicture) {
    start(tracer(400, 300));
    const char* names[] = {"1", "2", "3", "4"};
    const Vec3 places[] = {{-1, 0.75f, 0}, {1, 0.75f, 0}, {-1, -0.75f, 0}, {1, -0.75f, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tiles->objectParts[k]->name, names[k]);
        EXPECT_EQ(tiles->objectParts[k]->transform.localPosition(), places[k]) << "tile " << k;
    }
    ASSERT_TRUE(tiles->box);
    EXPECT_EQ(tiles->box->size, (Vec2{4, 3}));
    EXPECT_EQ(tiles->transform().localScale(), (Vec3{0.5f, 0.5f, 1}));
}

TEST_F(TiledErase, ADabIsSeamlessAcrossTheTileBordersAndStopsAtThePicturesEdge) {
    start(tracer(400, 300));
    tiles->diameter = 10;
    struct Dab {
        int cx, cy;
    };
    for (const Dab d : {Dab{200, 150}, Dab{2, 297}}) {
        tiles->brush(d.cx, d.cy);
        for (int y = d.cy - 6; y <= d.cy + 6; ++y)
            for (int x = d.cx - 6; x <= d.cx + 6; ++x) {
                if (x < 0 || y < 0 || x >= 400 || y >= 300) continue;
                const int dx = x - d.cx, dy = y - d.cy;
                const bool inside = x < d.cx + 5 && y < d.cy + 5 && dx * dx + dy * dy <= 25;
                const float t = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / 10.0f - 0.35f;
                const uint8_t expected = inside ? toByte(t) : 255;
                ASSERT_EQ(pixel(x, y).a, expected) << x << ", " << y;
                ASSERT_EQ(pixel(x, y).r, code(x, y).r) << "colour stays";
            }
    }
    EXPECT_EQ(pixel(200, 150).a, 0);
    EXPECT_EQ(pixel(203, 150).a, 0) << "within 3.5 pixels: clear";
    EXPECT_EQ(pixel(195, 150).a, 38) << "at 5 pixels: 0.15";
}

TEST_F(TiledErase, APressRubsThePictureUnderThePointer) {
    start(tracer(400, 300));
    // The tiles cover 2 x 1.5 units at the origin after the half scale.
    shell->tapWorld({0.5f, 0.375f});
    step();
    EXPECT_EQ(pixel(300, 225).a, 0);
    EXPECT_EQ(pixel(100, 75).a, 255);
}

}  // namespace gz::test
