// The browser's cameras behind the capture interface: getUserMedia streams into a hidden video
// element, and poll() copies its newest frame through a canvas. The browser asks the user for the
// permission when a stream starts; a refusal turns up as a failed poll with the browser's reason.
// Under node there is no camera at all, so the feed falls back to its synthetic ones.
#include <emscripten.h>

#include <cstdlib>

#include "platform/services/V4l2Camera.h"

namespace gz {
namespace {

// clang-format off
EM_JS(int, gzHasCameras, (), {
  return (typeof navigator !== 'undefined' && navigator.mediaDevices && navigator.mediaDevices.getUserMedia) ? 1 : 0;
});

// Starts the stream facing `facing` ("user" or "environment"); returns its id.
EM_JS(int, gzCameraOpen, (const char* facing), {
  const cams = Module.gzCameras || (Module.gzCameras = { next: 1 });
  const id = cams.next++;
  const cam = { state: 'starting', error: '', video: document.createElement('video'), time: -1 };
  cam.video.muted = true;
  cam.video.playsInline = true;
  cams[id] = cam;
  navigator.mediaDevices.getUserMedia({ video: { facingMode: UTF8ToString(facing), width: 640, height: 480 } })
    .then(stream => {
      if (!cams[id]) { stream.getTracks().forEach(t => t.stop()); return; }
      cam.stream = stream;
      cam.video.srcObject = stream;
      return cam.video.play().then(() => { cam.state = 'playing'; });
    })
    .catch(e => { cam.state = 'failed'; cam.error = String(e && e.message || e); });
  return id;
});

EM_JS(void, gzCameraClose, (int id), {
  const cams = Module.gzCameras;
  const cam = cams && cams[id];
  if (!cam) return;
  if (cam.stream) cam.stream.getTracks().forEach(t => t.stop());
  delete cams[id];
});

// 0: no new frame, 1: a new frame (size in *w, *h; pixels copied when `dst` holds w*h*4 bytes,
// rows from the top), -1: failed (reason in Module.gzCameras.lastError).
EM_JS(int, gzCameraFrame, (int id, unsigned char* dst, int capacity, int* w, int* h), {
  const cams = Module.gzCameras;
  const cam = cams && cams[id];
  if (!cam || cam.state === 'failed') { cams.lastError = cam ? cam.error : 'camera closed'; return -1; }
  const v = cam.video;
  if (cam.state !== 'playing' || v.readyState < 2 || !v.videoWidth) return 0;
  if (v.currentTime === cam.time && capacity > 0) return 0;
  HEAP32[w >> 2] = v.videoWidth;
  HEAP32[h >> 2] = v.videoHeight;
  const bytes = v.videoWidth * v.videoHeight * 4;
  if (capacity < bytes) return 1;
  cam.time = v.currentTime;
  const canvas = cam.canvas || (cam.canvas = document.createElement('canvas'));
  canvas.width = v.videoWidth;
  canvas.height = v.videoHeight;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(v, 0, 0);
  HEAPU8.set(ctx.getImageData(0, 0, v.videoWidth, v.videoHeight).data, dst);
  return 1;
});

EM_JS(char*, gzCameraError, (), {
  const e = (Module.gzCameras && Module.gzCameras.lastError) || 'camera failed';
  const n = lengthBytesUTF8(e) + 1;
  const p = _malloc(n);
  stringToUTF8(e, p, n);
  return p;
});
// clang-format on

}  // namespace

std::vector<V4l2Device> listV4l2Devices() {
    if (!gzHasCameras()) return {};
    return {{"user", "Front camera"}, {"environment", "Back camera"}};
}

Status V4l2Stream::open(const std::string& path) {
    close();
    if (!gzHasCameras()) return IoError{"no camera in this browser"};
    fd_ = gzCameraOpen(path.c_str());
    return {};
}

void V4l2Stream::close() {
    if (fd_ >= 0) gzCameraClose(fd_);
    fd_ = -1;
    width_ = height_ = 0;
}

V4l2Stream::FrameStatus V4l2Stream::poll(RgbaImage& frame, std::string& error) {
    if (fd_ < 0) {
        error = "camera not open";
        return FrameStatus::Failed;
    }
    int w = 0, h = 0;
    int got = gzCameraFrame(fd_, nullptr, 0, &w, &h);
    if (got < 0) {
        char* reason = gzCameraError();
        error = reason;
        free(reason);
        return FrameStatus::Failed;
    }
    if (got == 0) return FrameStatus::NoFrame;
    if (frame.width != w || frame.height != h) frame = RgbaImage(w, h);
    width_ = w;
    height_ = h;
    got = gzCameraFrame(fd_, frame.pixels.data(), static_cast<int>(frame.pixels.size()), &w, &h);
    return got == 1 ? FrameStatus::NewFrame : FrameStatus::NoFrame;
}

// One-shot captures run on worker threads on the desktop; the browser has none to wait on.
bool V4l2Stream::waitFrame(RgbaImage& frame, int, std::string& error) {
    return poll(frame, error) == FrameStatus::NewFrame;
}

}  // namespace gz
