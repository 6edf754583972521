/*
 * Finds video devices and turns their frames into RGBA pictures through the kernel's queue of
 * memory-mapped buffers. open() settles a format, maps and queues the buffers and starts the
 * stream; poll() takes the filled ones, converts the newest and hands it back, and close() undoes
 * it all. The buffers circulate: one that is taken and not queued again is lost to capture while
 * the stream runs. waitFrame() repeats poll() until a picture arrives, the device fails or the
 * time is up.
 */
#include "platform/services/V4l2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/services/ImageImport.h"

namespace gz {
namespace {

// A signal can interrupt an ioctl before it has done its work; that is no device error, so the
// call is repeated.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool canStream(int fd, std::string* name) {
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return false;
    // Drivers that expose several nodes (video and metadata) report per node in device_caps.
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    // strnlen stops at the end of the field, so a name that fills it without a terminator is not
    // read past.
    if (name) name->assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    return true;
}

inline uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

std::vector<V4l2Device> listV4l2Devices() {
    std::vector<V4l2Device> devices;
    for (int i = 0; i < 64; ++i) {
        std::string path = "/dev/video" + std::to_string(i);
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Gaps in the numbering and nodes that cannot be opened are passed over; later numbers may
        // still work.
        if (fd < 0) continue;
        std::string name;
        if (canStream(fd, &name)) devices.push_back({path, name.empty() ? path : name});
        ::close(fd);
    }
    return devices;
}

void yuyvToRgba(const uint8_t* src, size_t stride, int width, int height, RgbaImage& out) {
    if (out.width != width || out.height != height) out = RgbaImage(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows start `stride` bytes apart, which may be more than width * 2 when the driver pads
        // them.
        const uint8_t* in = src + stride * y;
        uint8_t* o = out.row(y);
        // Four bytes, Y0 U Y1 V, hold two pixels that share one colour pair. With an odd width the
        // inner loop stops after the first pixel of the last group.
        for (int x = 0; x < width; x += 2, in += 4) {
            const int u = in[1] - 128, v = in[3] - 128;
            for (int k = 0; k < 2 && x + k < width; ++k, o += 4) {
                // Fixed-point arithmetic scaled by 256, with 128 added to round before the shift.
                // With u = v = 0, Y = 16 gives 0, and Y = 235 gives (298 * 219 + 128) >> 8 = 255.
                // Strong colours overshoot either end, hence the clamp.
                const int c = 298 * (in[k * 2] - 16);
                o[0] = clampByte((c + 409 * v + 128) >> 8);
                o[1] = clampByte((c - 100 * u - 208 * v + 128) >> 8);
                o[2] = clampByte((c + 516 * u + 128) >> 8);
                o[3] = 255;
            }
        }
    }
}

Status V4l2Stream::open(const std::string& path) {
    // Lets a stream that is already open be opened again without leaking its descriptor or
    // mappings.
    close();
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return IoError{sysError(("cannot open " + path).c_str())};
    // `why` is built before close() runs, so the errno text in it is that of the failed call.
    auto fail = [&](std::string why) -> Status {
        close();
        return IoError{path + ": " + why};
    };
    if (!canStream(fd_, nullptr)) return fail("not a streaming capture device");

    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    bool accepted = false;
    for (uint32_t wanted : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        fmt = {};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = 640;
        fmt.fmt.pix.height = 480;
        fmt.fmt.pix.pixelformat = wanted;
        fmt.fmt.pix.field = V4L2_FIELD_NONE;
        // A driver may accept the call and put another pixel format in its place, so success alone
        // does not prove that `wanted` was taken.
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == wanted) {
            accepted = true;
            break;
        }
    }
    if (!accepted) return fail("offers neither YUYV nor MJPEG");
    width_ = static_cast<int>(fmt.fmt.pix.width);
    height_ = static_cast<int>(fmt.fmt.pix.height);
    pixelFormat_ = fmt.fmt.pix.pixelformat;
    // A YUYV row needs two bytes a pixel, so 640 pixels take at least 1280 bytes even when the
    // driver reports less.
    bytesPerLine_ = std::max<unsigned>(fmt.fmt.pix.bytesperline, static_cast<unsigned>(width_) * 2);
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) return fail("unusable frame size");

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another count than asked for and writes it back to req.count, which the
    // loop below relies on.
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 2) return fail("cannot get capture buffers");
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) return fail(sysError("cannot query a buffer"));
        void* start = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
        if (start == MAP_FAILED) return fail(sysError("cannot map a buffer"));
        // Recorded before the buffer is queued, so that close() unmaps it if queueing fails.
        buffers_.push_back({start, buf.length});
        if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) return fail(sysError("cannot queue a buffer"));
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0) return fail(sysError("cannot start streaming"));
    streaming_ = true;
    return {};
}

// Works from any half-opened state and may be called twice. The stream stops before the memory is
// unmapped, and the descriptor goes last because stopping needs it.
void V4l2Stream::close() {
    if (fd_ >= 0 && streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    streaming_ = false;
    for (auto& b : buffers_) ::munmap(b.start, b.length);
    buffers_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool V4l2Stream::convert(const Buffer& b, size_t bytesUsed, RgbaImage& frame, std::string& error) {
    const auto* data = static_cast<const uint8_t*>(b.start);
    // The byte count comes from the driver; it is held to the mapped length so that no read leaves
    // the buffer.
    bytesUsed = std::min(bytesUsed, b.length);
    if (pixelFormat_ == V4L2_PIX_FMT_YUYV) {
        // yuyvToRgba() reads every row without checks of its own, so a frame cut short must stop
        // here.
        if (bytesUsed < size_t(bytesPerLine_) * height_) {
            error = "short YUYV frame";
            return false;
        }
        yuyvToRgba(data, bytesPerLine_, width_, height_, frame);
        return true;
    }
    auto decoded = decodeImage(std::span<const uint8_t>(data, bytesUsed), 0);
    if (!decoded) {
        error = "bad MJPEG frame: " + decoded.reason();
        return false;
    }
    frame = std::move(*decoded);
    return true;
}

V4l2Stream::FrameStatus V4l2Stream::poll(RgbaImage& frame, std::string& error) {
    error.clear();
    if (fd_ < 0) {
        error = "camera not open";
        return FrameStatus::Failed;
    }
    // Drain the queue and keep only the newest frame, so a slow main loop shows no stale picture.
    bool got = false;
    v4l2_buffer newest{};
    for (;;) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
            // The descriptor is non-blocking, so EAGAIN just means that the queue is empty.
            if (errno == EAGAIN) break;
            error = sysError("cannot read a frame");
            return FrameStatus::Failed;
        }
        // An older frame goes back unread as soon as a newer one turns up.
        if (got) xioctl(fd_, VIDIOC_QBUF, &newest);
        newest = buf;
        got = true;
    }
    if (!got) return FrameStatus::NoFrame;
    // The index is tested first because it guards the access to buffers_.
    bool ok = newest.index < buffers_.size() && !(newest.flags & V4L2_BUF_FLAG_ERROR) &&
              convert(buffers_[newest.index], newest.bytesused, frame, error);
    // Queued again only after convert(), since the driver may overwrite the memory from then on; a
    // bad frame's buffer goes back too.
    xioctl(fd_, VIDIOC_QBUF, &newest);
    if (ok) return FrameStatus::NewFrame;
    if (error.empty()) error = "damaged frame";
    return FrameStatus::BadFrame;
}

bool V4l2Stream::waitFrame(RgbaImage& frame, int timeoutMs, std::string& error) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        // This only sleeps until there is something to read or 50 ms pass; its result is ignored
        // because the member poll() finds out for itself.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 50);
        // The first frames of a webcam are often damaged while it settles; keep waiting then.
        FrameStatus status = this->poll(frame, error);
        if (status == FrameStatus::NewFrame) return true;
        if (status == FrameStatus::Failed) return false;
    }
    // poll() clears `error` on each round, so a text left here describes a bad frame in the last
    // one.
    if (error.empty()) error = "no frame from the camera";
    return false;
}

}  // namespace gz
