/*
 * Shows a camera's frames as a picture, taken either from a V4L2 device or from a computed test
 * pattern. start() picks a source by name, and each update() asks it for a frame without insisting
 * on one; only a new frame is copied into the picture. Frames are stored top row first, while
 * pixel() and the picture count rows from the bottom, so both turn the rows over. Nothing advances
 * by itself: the owner has to keep calling update().
 */
#include "platform/services/CameraFeed.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/services/V4l2Camera.h"

namespace gz {

struct CameraFeed::Source {
    virtual ~Source() = default;
    // True when `frame` now holds a new frame.
    virtual bool next(RgbaImage& frame) = 0;
};

struct CameraFeed::SyntheticSource : Source {
    SyntheticSource(int index, int silentUpdates) : index(index), silent(silentUpdates) {}
    bool next(RgbaImage& frame) override {
        // Imitates a camera that is slow to deliver. start() already makes one call, so with a
        // value of 2 the first frame comes at the second update() after it.
        if (silent > 0) {
            --silent;
            return false;
        }
        if (frame.width != kSyntheticWidth || frame.height != kSyntheticHeight)
            frame = RgbaImage(kSyntheticWidth, kSyntheticHeight);
        for (int row = 0; row < kSyntheticHeight; ++row) {
            const int y = kSyntheticHeight - 1 - row;  // the pattern counts rows from the bottom
            uint8_t* p = frame.row(row);
            for (int x = 0; x < kSyntheticWidth; ++x, p += 4) {
                Color32 c = syntheticPixel(index, x, y, count);
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        ++count;
        return true;
    }
    int index;
    int silent;
    int count = 0;
};

struct CameraFeed::V4l2Source : Source {
    bool next(RgbaImage& frame) override {
        std::string error;
        auto status = stream.poll(frame, error);
        if (status == V4l2Stream::FrameStatus::Failed && !reported) {
            Log::engine("Camera stopped delivering frames: " + error);
            // Logs a broken stream once instead of at every update. The flag belongs to the
            // source, so a restarted camera can report again.
            reported = true;
        }
        return status == V4l2Stream::FrameStatus::NewFrame;
    }
    V4l2Stream stream;
    bool reported = false;
};

// Each channel shows one input, so a test can tell camera, position and frame apart. Camera 1 at x
// 250, y 3, frame 10 gives red 260 & 255 = 4, green 3 and blue 128.
Color32 CameraFeed::syntheticPixel(int cameraIndex, int x, int y, int frame) {
    return {static_cast<uint8_t>((x + frame) & 255), static_cast<uint8_t>(y & 255),
            static_cast<uint8_t>((cameraIndex * 128) & 255), 255};
}

CameraFeed::CameraFeed(bool synthetic, int silentUpdates) : synthetic_(synthetic), silentUpdates_(silentUpdates) {
    if (!synthetic_) {
        for (const auto& d : listV4l2Devices()) {
            names_.push_back(d.name);
            // Kept in step with names_: start() uses the position of a name as the index of its
            // path.
            devicePaths_.push_back(d.path);
        }
        // No device means no camera: the synthetic pattern is only ever asked for, never a
        // stand-in that could be "photographed" as if it were a picture.
    }
    if (synthetic_) names_ = {"Test camera 0", "Test camera 1"};
}

CameraFeed::~CameraFeed() {
    stop();
    if (picture_) picture_->destroy();
}

std::vector<std::string> CameraFeed::list() const { return names_; }

bool CameraFeed::start(const std::string& name) {
    // The old source goes before the new one is opened, so the same device can be started again.
    // It also means that a failed start leaves the feed stopped.
    stop();
    if (names_.empty()) {
        Log::engine("No camera to start");
        return false;
    }
    // An empty name picks the first camera; if two devices share a name, the earlier one is found.
    auto it = name.empty() ? names_.begin() : std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) {
        Log::engine("No camera named \"" + name + "\"");
        return false;
    }
    const size_t index = static_cast<size_t>(it - names_.begin());
    if (synthetic_) {
        source_ = std::make_unique<SyntheticSource>(static_cast<int>(index), silentUpdates_);
    } else {
        auto v4l2 = std::make_unique<V4l2Source>();
        if (auto opened = v4l2->stream.open(devicePaths_[index]); !opened) {
            Log::engine("Cannot start camera \"" + *it + "\": " + opened.reason());
            return false;
        }
        source_ = std::move(v4l2);
    }
    current_ = *it;
    playing_ = true;
    // A started feed has a frame at once, as a phone's camera reports its size right after start.
    update();
    return true;
}

// The last frame and picture are kept, so pixel() still answers after a stop.
void CameraFeed::stop() {
    source_.reset();
    playing_ = false;
}

Color32 CameraFeed::pixel(int x, int y) const {
    if (frame_.width <= 0 || frame_.height <= 0) return {};
    // Coordinates outside the frame read the nearest edge. In a frame 4 rows high, y 9 becomes 3
    // and reads stored row 0, the top one.
    x = std::clamp(x, 0, frame_.width - 1);
    y = std::clamp(y, 0, frame_.height - 1);
    const uint8_t* p = frame_.row(frame_.height - 1 - y) + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void CameraFeed::update() {
    if (!playing_ || !source_) return;
    if (source_->next(frame_)) refreshPicture();
}

void CameraFeed::refreshPicture() {
    // A change of size destroys the old picture and makes a new one, so a reference kept from
    // before no longer shows the feed.
    if (!picture_ || picture_->width() != frame_.width || picture_->height() != frame_.height) {
        if (picture_) picture_->destroy();
        picture_ = Picture::create(frame_.width, frame_.height, PixelFormat::RGBA8, false);
        picture_->name = "CameraFeed";
    }
    auto& raw = picture_->rawMutable();
    const size_t stride = static_cast<size_t>(frame_.width) * 4;
    // Sized before the copy, because memcpy below writes a full stride for every row. With 3 rows,
    // stored row 0 lands at offset 2 * stride.
    raw.resize(stride * frame_.height);
    for (int y = 0; y < frame_.height; ++y)
        std::memcpy(raw.data() + stride * (frame_.height - 1 - y), frame_.row(y), stride);
    picture_->apply();
}

}  // namespace gz
