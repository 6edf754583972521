#pragma once
// The live camera feed: a list of camera names, start and stop, the current frame's size and pixels,
// and a picture of the current frame for display, refreshed by update() once per frame.
//
// Two sources: the V4L2 devices of the machine, or two synthetic cameras, "Test camera 0" and
// "Test camera 1" (640x480), used in tests and when the machine has no camera. A synthetic camera
// draws, at pixel (x, y) counted from the bottom-left, in frame `f` (0 right after start, one more
// with every update()):
//   r = (x + f) & 255,  g = y & 255,  b = 128 * camera index,  a = 255.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Picture.h"
#include "platform/services/RgbaImage.h"

namespace gz {

class CameraFeed {
public:
    static constexpr int kSyntheticWidth = 640;
    static constexpr int kSyntheticHeight = 480;
    // r, g, b of a synthetic camera's pixel, as documented above.
    static Color32 syntheticPixel(int cameraIndex, int x, int y, int frame);

    // `synthetic` picks the synthetic cameras; otherwise the V4L2 devices, falling back to the
    // synthetic ones when none exists. A synthetic camera delivers nothing for its first
    // `silentUpdates` updates after a start, as a real device takes a moment to send a frame.
    explicit CameraFeed(bool synthetic, int silentUpdates = 0);
    ~CameraFeed();
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    std::vector<std::string> list() const;
    // Starts the named camera; an empty name starts the first. False (and a log line) when the name is
    // unknown or the device cannot start.
    bool start(const std::string& name = {});
    void stop();
    bool isPlaying() const { return playing_; }
    const std::string& deviceName() const { return current_; }

    // The size of the current frame; 0 before the first one.
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }
    // Rows from the bottom; coordinates are clamped to the frame, none before the first frame.
    Color32 pixel(int x, int y) const;

    // Takes the newest frame (non-blocking) and refreshes picture().
    void update();
    // The current frame, RGBA8, rows from the bottom; none before the first frame. The feed keeps it
    // for its whole life and destroys it with itself.
    Ref<Picture> picture() const { return picture_; }

private:
    struct Source;
    struct SyntheticSource;
    struct V4l2Source;
    void refreshPicture();

    bool synthetic_;
    int silentUpdates_ = 0;
    std::vector<std::string> names_;
    std::vector<std::string> devicePaths_;  // parallel to names_ for V4L2
    std::unique_ptr<Source> source_;
    std::string current_;
    bool playing_ = false;
    RgbaImage frame_;  // rows from the top, as sources deliver
    Ref<Picture> picture_;
};

}  // namespace gz
