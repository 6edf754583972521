#pragma once
// The subject cut-out: a photo and a rectangle around the person give back an 8-bit mask, 255 on
// the subject and 0 on the background, with a soft edge a few pixels wide.
//
// The pure functions run on any thread and touch no engine state; `SubjectCutoutJob` runs them on a
// worker thread of its own so the main loop stays responsive, and is polled from a hook. The work
// itself is a colour-model segmentation at a small working size seeded by the rectangle (and by a
// face, when one is found, as sure subject), a clean-up of stray regions, and an edge-aware
// refinement back to full size guided by the photo. Builds without the vision library keep the same
// surface; `subjectCutoutAvailable()` is false there and every run fails with kCutoutUnavailable.
// The page is such a build, but its jobs hand the work to a small program of its own, which has
// the library, in a Web Worker (loaded on first use); there the jobs work and the functions that
// run in the caller's thread fail. The node program has neither.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/services/Result.h"

namespace gz {

extern const char* const kCutoutUnavailable;

bool subjectCutoutAvailable();

// RGBA8 pixels, straight alpha (alpha is ignored). `bottomUp` says the rows run from the bottom, as
// in pictures; rectangles and masks then count rows from the bottom too.
struct ImageView {
    const uint8_t* rgba = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;  // bytes per row
    bool bottomUp = false;
};

// One byte per pixel, rows in the order of the image it was made from.
struct AlphaMask {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

struct CutoutOptions {
    // Long side of the segmentation. The refinement to full size follows the photo's own edges,
    // so the segmentation only has to find the subject; 512 costs about four times as much.
    int workingSize = 256;
    int iterations = 2;      // rounds of the colour-model segmentation
    bool findFace = true;    // look for a face and keep it as sure subject
    int workers = 2;         // threads the vision library may use
};

// The largest frontal face, in the view's pixels, or none (also when no cascade is installed).
std::optional<PixelRect> findFace(const ImageView& image, int workers = 2);

// Where the cut-out frame starts: around the face and the body below it (about three face widths
// across, from a little above the head down to the bottom), clipped to the image; without a face a
// centred box of `share` of each side. `bottomUp`: the face's and the result's rows count from the
// bottom.
PixelRect subjectRectangle(int width, int height, const std::optional<PixelRect>& face, bool bottomUp = false,
                           float share = 0.9f);

// The mask of the subject inside `rect` (clipped to the image); with no rectangle, inside
// subjectRectangle() of the face found (or of none). `cancel`, when set, is checked between the
// stages; a cancelled run gives an error. Fails on an empty image or rectangle.
Result<AlphaMask> cutOutSubject(const ImageView& image, std::optional<PixelRect> rect, const CutoutOptions& options = {},
                                const std::atomic<bool>* cancel = nullptr);

// The view of a picture's pixel store (RGBA8 only; others give an empty view).
ImageView viewOf(const Picture& picture);
// A copy of a picture's pixels as RGBA8, rows from the bottom (RGB8 gains opaque alpha; A8 gives
// nothing).
std::vector<uint8_t> rgbaPixels(const Picture& picture);
// An A8 picture of the mask (rows as the mask has them), applied.
Ref<Picture> maskPicture(const AlphaMask& mask);

// One cut-out on a worker thread. Copies the pixels on start, so the picture may change or go
// away meanwhile. Destroying the job cancels it and waits for the stage in progress to end.
class SubjectCutoutJob {
public:
    enum class State { Running, Done, Failed, Cancelled };

    // With no rectangle the box comes from the face found (see cutOutSubject). RGBA8 and RGB8
    // pictures only; others fail.
    SubjectCutoutJob(const Picture& picture, std::optional<PixelRect> rect = std::nullopt,
                     CutoutOptions options = {});
    ~SubjectCutoutJob();
    SubjectCutoutJob(const SubjectCutoutJob&) = delete;
    SubjectCutoutJob& operator=(const SubjectCutoutJob&) = delete;

    State state() const;
    void cancel();
    // Once Done: the mask (rows from the bottom, as the picture's). Once Failed: the reason.
    const AlphaMask& mask() const { return mask_; }
    const std::string& error() const { return error_; }

private:
    int width_, height_;
#if defined(__EMSCRIPTEN__)
    mutable int request_ = 0;  // the worker's request, 0 once answered or dropped
    mutable AlphaMask mask_;
    mutable std::string error_;
    mutable std::atomic<State> state_{State::Running};
#else
    void run(std::optional<PixelRect> rect, CutoutOptions options);

    std::vector<uint8_t> pixels_;
    AlphaMask mask_;
    std::string error_;
    std::atomic<bool> cancel_{false};
    std::atomic<State> state_{State::Running};
    std::thread thread_;
#endif
};

// A face search on a worker thread, for screens that place things around the face once it is known.
// Copies the pixels on start; destroying it waits for the search in progress (tens of milliseconds).
class FaceSearchJob {
public:
    explicit FaceSearchJob(const Picture& picture);
    ~FaceSearchJob();
    FaceSearchJob(const FaceSearchJob&) = delete;
    FaceSearchJob& operator=(const FaceSearchJob&) = delete;

    bool done() const;
    // Once done: the face (rows from the bottom, as the picture's), or none.
    const std::optional<PixelRect>& face() const { return face_; }

private:
#if defined(__EMSCRIPTEN__)
    mutable int request_ = 0;
    mutable std::optional<PixelRect> face_;
    mutable bool done_ = false;
#else
    std::vector<uint8_t> pixels_;
    std::optional<PixelRect> face_;
    std::atomic<bool> done_{false};
    std::thread thread_;
#endif
};

// One face search for a screen's first placement around the person: it starts at the first poll and
// is given up once the user takes hold (`userActed`: a press, a pinch or a key) before it ends. The
// face comes once, from the poll of the frame the search ends in; after that, or when there is none
// or the user came first, finished() is true and nothing more comes.
class FirstFaceSearch {
public:
    std::optional<PixelRect> poll(const Picture& picture, bool userActed);
    bool finished() const { return done_; }

private:
    bool started_ = false, done_ = false, touched_ = false;
    std::unique_ptr<FaceSearchJob> search_;
};

}  // namespace gz
