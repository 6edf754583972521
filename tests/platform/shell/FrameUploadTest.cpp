// The window's texture gets only what changed since the last upload.
#include <gtest/gtest.h>

#include "platform/shell/FrameUpload.h"

namespace gz::test {

// Each call compares the frame with the one remembered from the call before, and returns the
// smallest rectangle around all differences.
TEST(FrameUpload, UploadsTheChangedRectangleAndNothingForAnUnchangedFrame) {
    const int w = 40, h = 30;
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0xff101010u);
    FrameUpload upload;
    EXPECT_EQ(upload.changed(frame.data(), w, h), (PixelRect{0, 0, w, h})) << "the first frame is all new";
    EXPECT_TRUE(upload.changed(frame.data(), w, h).empty()) << "standing still uploads nothing";

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;  // x, y from the top
        PixelRect want;
    };
    const std::vector<Case> cases = {
        {"one pixel", {{7, 3}}, {7, 3, 1, 1}},
        {"the corners", {{0, 0}, {w - 1, h - 1}}, {0, 0, w, h}},
        {"two apart", {{30, 5}, {12, 20}}, {12, 5, 19, 16}},
        {"one row's ends", {{2, 9}, {35, 9}}, {2, 9, 34, 1}},
    };
    uint32_t colour = 0xff202020u;
    for (const Case& c : cases) {
        // The colour rises with each write, so a pixel hit before, such as a corner, still
        // changes.
        for (auto [x, y] : c.pixels) frame[static_cast<size_t>(y) * w + x] = ++colour;
        EXPECT_EQ(upload.changed(frame.data(), w, h), c.want) << c.what;
        EXPECT_TRUE(upload.changed(frame.data(), w, h).empty()) << c.what << ": remembered as uploaded";
    }

    // Width and height swap while the pixel count stays 1200, so comparing buffer sizes alone
    // would miss it.
    std::vector<uint32_t> turned(static_cast<size_t>(h) * w, 0xff101010u);
    EXPECT_EQ(upload.changed(turned.data(), h, w), (PixelRect{0, 0, h, w})) << "a new size is all new";
    upload.reset();
    EXPECT_EQ(upload.changed(turned.data(), h, w), (PixelRect{0, 0, h, w})) << "a new texture is all new";
}

}  // namespace gz::test
