// The writers that produce PNG files without the gallery: a turned sprite, the camera at ten times
// its size, a sprite's picture.
#include <filesystem>
#include <fstream>

#include "export/ExportFixture.h"
#include "export/SaveImageMenu.h"
#include "export/WriteSpriteToPng.h"
#include "export/WriteTextToFile.h"

namespace gz::test {
namespace {

class WritersTest : public ExportFixture {
protected:
    std::string texturePng() const { return (dataDir / "app" / "texture.png").string(); }

    // Writes `picture` turned by `angle` through WriteSpriteToPng and decodes what it wrote.
    Ref<Picture> turned(Ref<Picture> picture, float angle, Color marker = {0, 0, 0, 1}) {
        Node* n = makeNode("Sprite");
        n->add<SpriteRenderer>()->setSprite(Sprite::whole(picture));
        auto* writer = n->add<WriteSpriteToPng>();
        writer->rotate = angle;
        writer->backgroundColor = marker;
        step();
        n->destroy();
        return decode(texturePng());
    }
    // Whether `colour` is within one pixel of (x, y): forward mapping rounds by up to a pixel.
    static bool near(const Picture& p, int x, int y, Color32 colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (p.getPixel32(x + dx, y + dy) == colour) return true;
        return false;
    }
};

TEST_F(WritersTest, TheTurnedSpriteLandsOnASquareOfOneAndAHalfItsLargerSide) {
    Ref<Picture> source = halves(100, 60, {200, 10, 10, 255}, {10, 200, 10, 255});
    source->setPixel32(50, 30, {1, 2, 250, 255});
    source->setPixel32(60, 30, {250, 250, 1, 255});
    source->apply();

    Ref<Picture> upright = turned(source, 0);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width(), 150);
    EXPECT_EQ(upright->height(), 150);
    EXPECT_EQ(upright->getPixel32(75, 75), Color32(1, 2, 250)) << "the source centre on the square's centre";
    EXPECT_EQ(upright->getPixel32(0, 0).a, 0) << "a transparent border";
    EXPECT_EQ(upright->getPixel32(75, 120).a, 0);
    EXPECT_EQ(upright->getPixel32(30, 60), Color32(200, 10, 10));

    // Counter-clockwise: 10 to the right of the centre ends 10 above it, within a pixel.
    Ref<Picture> quarter = turned(source, 90);
    ASSERT_TRUE(quarter);
    EXPECT_TRUE(near(*quarter, 75, 85, {250, 250, 1}));
}

TEST_F(WritersTest, BlackPixelsOfTheSpriteSurviveTheTurn) {
    Ref<Picture> source = halves(20, 20, {90, 90, 90, 255}, {90, 90, 90, 255});
    for (int x = 10; x < 14; ++x) source->setPixel32(x, 12, {0, 0, 0, 255});
    source->apply();
    // Source (j, i) lands on (j + 5, i + 5) at angle 0 (side 30, centres 15 and 10).
    for (Color marker : {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}}) {
        Ref<Picture> out = turned(source, 0, marker);
        ASSERT_TRUE(out);
        EXPECT_TRUE(near(*out, 16, 17, {0, 0, 0, 255})) << "a black bar stays black";
        EXPECT_EQ(out->getPixel32(10, 10), Color32(90, 90, 90));
        EXPECT_EQ(out->getPixel32(0, 0).a, 0) << "what the turn never reached ends transparent";
    }
}

TEST_F(WritersTest, TheCameraWriterRendersAtTenTimesTheScreen) {
    screenWidth = 54;
    screenHeight = 96;
    relaunch();
    addCamera(5)->background = {0, 0, 1, 1};
    addSprite("Red", halves(100, 100, {255, 0, 0, 255}, {255, 0, 0, 255}), {0, 0, 0});
    auto* writer = makeNode("Writer")->add<WriteTextToFile>();
    step();
    writer->saveToFile();
    Ref<Picture> png = decode(texturePng());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 540);
    EXPECT_EQ(png->height(), 960);
    EXPECT_EQ(png->getPixel32(270, 480), Color32(255, 0, 0));
    EXPECT_EQ(png->getPixel32(5, 5), Color32(0, 0, 255));
    EXPECT_EQ(Camera::main()->targetTexture, nullptr);
}

TEST_F(WritersTest, AFullHdScreenIsRenderedAtTheLargestScaleUnderTheCapAndSaysSo) {
    // 1080 x 1920 at ten times would be 207 megapixels; the cap of 64 allows about 5.56 times.
    screenWidth = 1080;
    screenHeight = 1920;
    relaunch();
    addCamera(5)->background = {0, 0, 1, 1};
    addSprite("Red", halves(100, 100, {255, 0, 0, 255}, {255, 0, 0, 255}), {0, 0, 0});
    auto* writer = makeNode("Writer")->add<WriteTextToFile>();
    step();
    writer->saveToFile();
    // The size from the PNG header: decoding 64 megapixels would tell nothing more.
    std::ifstream in(texturePng(), std::ios::binary);
    unsigned char header[24] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), sizeof header));
    auto be32 = [&](int at) {
        return (int64_t{header[at]} << 24) | (int64_t{header[at + 1]} << 16) | (int64_t{header[at + 2]} << 8) |
               header[at + 3];
    };
    const int64_t w = be32(16), h = be32(20);
    EXPECT_LE(w * h, WriteTextToFile::kMaxPixels);
    EXPECT_GT(w * h, WriteTextToFile::kMaxPixels * 99 / 100) << "the largest scale that fits, not a smaller one";
    EXPECT_NEAR(static_cast<double>(w) / 1080, 5.556, 0.001);
    EXPECT_NEAR(static_cast<double>(h) / 1920, 5.556, 0.001);
    EXPECT_TRUE(Log::contains("Rendering the text picture at 5.55")) << "the log says the scale it used";
    EXPECT_TRUE(Log::contains("not 10: the frame would not fit in memory"));
}

TEST_F(WritersTest, SaveImageWritesTheShownPictureUnderItsName) {
    auto* menu = makeNode("Menu")->add<SaveImageMenu>();
    menu->saveImage();
    EXPECT_FALSE(std::filesystem::exists(dataDir / "image.png")) << "nothing shown, nothing written";

    menu->imageToSave = addSprite("Shown", halves(6, 3, {1, 2, 3, 255}, {7, 8, 9, 40}), {});
    menu->saveImage();
    Ref<Picture> png = decode((dataDir / "image.png").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getPixel32(5, 2), Color32(7, 8, 9, 40));

    // A data directory that cannot be written ends the operation with a log line.
    menu->saveImageName = "sub/image.png";
    menu->saveImage();
    EXPECT_TRUE(Log::contains("Couldn't write the picture"));
}

}  // namespace
}  // namespace gz::test
