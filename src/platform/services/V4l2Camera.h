#pragma once
// Video4Linux2 capture: device discovery and memory-mapped streaming, YUYV and MJPEG frames
// converted to RGBA (rows from the top). Non-blocking: poll() returns at once when no new frame
// is ready, so the main loop never waits on the camera.

#include <string>
#include <vector>

#include "platform/services/Result.h"
#include "platform/services/RgbaImage.h"

namespace gz {

struct V4l2Device {
    std::string path;  // "/dev/video0"
    std::string name;  // the driver's card name
};

// Capture devices that can stream, in device-number order.
std::vector<V4l2Device> listV4l2Devices();

class V4l2Stream {
public:
    V4l2Stream() = default;
    ~V4l2Stream() { close(); }
    V4l2Stream(const V4l2Stream&) = delete;
    V4l2Stream& operator=(const V4l2Stream&) = delete;

    // Opens the device, asks for 640x480 (the driver picks the nearest), prefers YUYV over MJPEG,
    // maps the buffers and starts streaming.
    Status open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    enum class FrameStatus { NewFrame, NoFrame, BadFrame, Failed };
    // Takes the newest queued frame, if any, into `frame`; `error` gives the reason of the last two.
    FrameStatus poll(RgbaImage& frame, std::string& error);
    // Blocks up to `timeoutMs` for a frame (one-shot captures on a worker thread).
    bool waitFrame(RgbaImage& frame, int timeoutMs, std::string& error);

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    bool convert(const Buffer& b, size_t bytesUsed, RgbaImage& frame, std::string& error);

    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    unsigned pixelFormat_ = 0;
    unsigned bytesPerLine_ = 0;
    bool streaming_ = false;
    std::vector<Buffer> buffers_;
};

// YUYV 4:2:2 (BT.601, studio range) to RGBA; `stride` is the byte length of one source row.
void yuyvToRgba(const uint8_t* src, size_t stride, int width, int height, RgbaImage& out);

}  // namespace gz
