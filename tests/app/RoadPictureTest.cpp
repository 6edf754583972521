// The picture the first road saved to the gallery, read back: run by the road-saved-png test after
// the road, which points GRAMZEL_ROAD_PICTURES at the road's gallery folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/Picture.h"

namespace gz::test {
namespace {

TEST(RoadPicture, TheSavedPictureIsTheTemplateWithThePhotoAndNoAlpha) {
    const char* root = std::getenv("GRAMZEL_ROAD_PICTURES");
    if (!root || !*root) GTEST_SKIP() << "runs after the first road (road-saved-png)";
    std::vector<std::filesystem::path> saved;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / "Gramzel"))
        if (e.path().extension() == ".png") saved.push_back(e.path());
    ASSERT_FALSE(saved.empty()) << "nothing in the album";
    std::sort(saved.begin(), saved.end());

    std::ifstream in(saved.front(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[25], 2) << "RGB, no alpha channel";
    Ref<Picture> png = Picture::decodePng(bytes, nullptr, true);
    ASSERT_TRUE(png);
    // The template (4.05 x 5.4 units) at its full resolution, not at the 540 x 960 window's size.
    EXPECT_EQ(png->width(), 1620);
    EXPECT_EQ(png->height(), 2160);
    // The sample's orange fur, which the grey template has nowhere. The road blends the photo in
    // Overlay, fades it and rubs two strokes out of the same cut (back keeps the first), so its fur
    // tints only part of the fan: a fortieth is far above none.
    int orange = 0, seen = 0;
    for (int y = png->height() / 4; y < png->height() * 3 / 4; y += 3)
        for (int x = png->width() / 4; x < png->width() * 3 / 4; x += 3, ++seen) {
            const Color32 c = png->getPixel32(x, y);
            orange += c.r > c.g + 30 && c.g > c.b + 20;
        }
    EXPECT_GT(orange, seen / 40) << "the photo is visibly in the picture";
}

}  // namespace
}  // namespace gz::test
