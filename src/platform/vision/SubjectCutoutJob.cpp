/*
 * Runs the subject cut-out and the face search in the background and lets the caller poll for
 * their results. The same two job classes are written twice: under Emscripten they post pixels to
 * a Web Worker and collect the answer inside state() or done(), elsewhere each job owns a thread
 * that stores its result and then publishes it through an atomic. Both start from a copy made by
 * rgbaPixels(), so the picture need not outlive the constructor. FirstFaceSearch sits on top and
 * hands out a found face at most once.
 */
#include "platform/vision/SubjectCutout.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace gz {

ImageView viewOf(const Picture& picture) {
    if (picture.format() != PixelFormat::RGBA8 || picture.width() <= 0 || picture.height() <= 0) return {};
    // The view only borrows the picture's bytes, so it is good no longer than the picture's
    // buffer.
    return ImageView{picture.raw().data(), picture.width(), picture.height(), picture.rowBytes(), true};
}

std::vector<uint8_t> rgbaPixels(const Picture& picture) {
    if (picture.format() == PixelFormat::RGBA8) return picture.raw();
    // An empty result stands for a format that cannot be converted; the cut-out then fails as an
    // empty picture and the face search ends without a face.
    if (picture.format() != PixelFormat::RGB8) return {};
    const std::vector<uint8_t>& src = picture.raw();
    // Dividing first drops an incomplete last pixel, in step with the loop's bound: 7 bytes give 7
    // / 3 * 4 = 8, and the loop runs for i = 0 and 3 only.
    std::vector<uint8_t> out(src.size() / 3 * 4);
    for (size_t i = 0, j = 0; i + 2 < src.size(); i += 3, j += 4)
        out[j] = src[i], out[j + 1] = src[i + 1], out[j + 2] = src[i + 2], out[j + 3] = 255;
    return out;
}

Ref<Picture> maskPicture(const AlphaMask& mask) {
    std::vector<uint8_t> copy = mask.alpha;
    Ref<Picture> p = Picture::adopt(mask.width, mask.height, PixelFormat::A8, std::move(copy));
    if (p) p->apply();
    return p;
}

#if defined(__EMSCRIPTEN__)

// The page's side of the cut-out: requests go to the worker program (gramzel-cutout.js beside the
// page), which is started on the first one. Each request gets an id; its answer waits in
// Module.gzCutout.jobs until the job polls it. A dropped request that is still being worked on
// stops the worker (the next request starts a new one), so a cancel frees the processor at once.
EM_JS(int, gzCutoutPossible, (), {
  return typeof Worker !== 'undefined' && typeof document !== 'undefined' ? 1 : 0;
});

// `rgba` must hold width * height * 4 bytes. The slice copies them out of the program's memory,
// whose own buffer cannot be given away; the copy's buffer is then transferred to the worker
// without a second copy. Ids start at 1, which leaves 0 free to mean "no request" in the jobs'
// request_.
EM_JS(int, gzCutoutPost, (int face, const uint8_t* rgba, int width, int height, int hasRect, int x, int y, int w, int h,
                          int workingSize, int iterations, int findFace), {
  const c = Module.gzCutout || (Module.gzCutout = { next: 1, jobs: {}, worker: null, started: 0 });
  const failAll = why => {
    for (const j of Object.values(c.jobs)) if (!j.done) Object.assign(j, { done: true, error: why });
  };
  if (!c.worker) {
    c.worker = new Worker('gramzel-cutout.js');
    c.started++;
    // The answer's fields (mask, rect or error) are merged into the waiting job; an answer to a
    // dropped id finds no job and is ignored.
    c.worker.onmessage = e => {
      const j = c.jobs[e.data.id];
      if (j) Object.assign(j, e.data, { done: true });
      if (e.data.dead && c.worker) {
        c.worker.terminate();
        c.worker = null;
        // The answered job is already done and keeps its own result; the others would otherwise
        // wait for a worker that no longer exists.
        failAll('the cut-out stopped');
      }
    };
    // An error event names no request, so every unfinished one fails. Answers that arrived earlier
    // stay ready to be taken.
    c.worker.onerror = e => {
      e.preventDefault();
      console.warn('gramzel: the cut-out worker failed: ' + (e.message || 'it could not load'));
      if (c.worker) c.worker.terminate();
      c.worker = null;
      failAll('the cut-out could not run: ' + (e.message || 'it could not load'));
    };
  }
  const id = c.next++;
  const pixels = HEAPU8.slice(rgba, rgba + width * height * 4);
  c.jobs[id] = { done: false, face: !!face };
  c.worker.postMessage({ id: id, face: !!face, width: width, height: height, rect: hasRect ? [x, y, w, h] : null,
                         workingSize: workingSize, iterations: iterations, findFace: !!findFace,
                         pixels: pixels.buffer }, [pixels.buffer]);
  return id;
});

// 0 while the worker is on it, 1 answered, 2 failed (or unknown).
EM_JS(int, gzCutoutState, (int id), {
  const j = Module.gzCutout && Module.gzCutout.jobs[id];
  if (!j) return 2;
  if (!j.done) return 0;
  return j.error === undefined ? 1 : 2;
});

// Copies an answered mask (`size` bytes) or face (four ints, or none: returns 0) out and forgets
// the request; a failed one's reason goes to `why` instead.
EM_JS(int, gzCutoutTake, (int id, uint8_t* mask, int size, int* face, char* why, int whyBytes), {
  const c = Module.gzCutout;
  const j = c && c.jobs[id];
  if (c) delete c.jobs[id];
  if (!j) return 0;
  if (j.error !== undefined) {
    stringToUTF8(String(j.error), why, whyBytes);
    return 0;
  }
  if (j.face) {
    // No face is not an error: `why` stays empty.
    if (!j.rect) return 0;
    // HEAP32 counts in four-byte ints, so the byte address is divided by 4: address 1024 is index
    // 256.
    HEAP32.set(j.rect, face >> 2);
    return 1;
  }
  const m = new Uint8Array(j.mask);
  if (m.length !== size) {
    // HEAPU8.set would write the whole answer whatever room the caller has, so the length must
    // match first.
    stringToUTF8('the cut-out gave a mask of the wrong size', why, whyBytes);
    return 0;
  }
  HEAPU8.set(m, mask);
  return 1;
});

// Stopping ends the one worker all requests share, so the other unfinished jobs are marked
// 'cancelled', which state() reports as Cancelled. The dropped job is deleted first and is not
// among them.
EM_JS(void, gzCutoutDrop, (int id, int stop), {
  const c = Module.gzCutout;
  const j = c && c.jobs[id];
  if (!j) return;
  delete c.jobs[id];
  if (j.done || !stop || !c.worker) return;
  c.worker.terminate();
  c.worker = null;
  for (const o of Object.values(c.jobs)) if (!o.done) Object.assign(o, { done: true, error: 'cancelled' });
});

bool subjectCutoutAvailable() { return gzCutoutPossible() != 0; }

SubjectCutoutJob::SubjectCutoutJob(const Picture& picture, std::optional<PixelRect> rect, CutoutOptions options)
    : width_(picture.width()), height_(picture.height()) {
    const std::vector<uint8_t> pixels = rgbaPixels(picture);
    if (pixels.empty() || width_ <= 0 || height_ <= 0) {
        error_ = "the picture is empty";
        state_.store(State::Failed);
        return;
    }
    if (!subjectCutoutAvailable()) {
        error_ = kCutoutUnavailable;
        state_.store(State::Failed);
        return;
    }
    const PixelRect r = rect.value_or(PixelRect{});
    request_ = gzCutoutPost(0, pixels.data(), width_, height_, rect ? 1 : 0, r.x, r.y, r.width, r.height,
                            options.workingSize, options.iterations, options.findFace ? 1 : 0);
}

SubjectCutoutJob::~SubjectCutoutJob() { cancel(); }

SubjectCutoutJob::State SubjectCutoutJob::state() const {
    // The answer is collected by the first poll after it arrives, hence the writes in a const
    // method; until then the job counts as Running. Afterwards request_ is 0 and state_ alone
    // answers.
    if (state_.load() != State::Running || !request_) return state_.load();
    const int s = gzCutoutState(request_);
    if (s == 0) return State::Running;
    char why[256] = {};
    if (s == 1) {
        mask_.width = width_;
        mask_.height = height_;
        // The script writes straight into this buffer, so it needs its full size beforehand: a 4
        // by 3 picture takes 12 bytes.
        mask_.alpha.assign(static_cast<size_t>(width_) * height_, 0);
        if (gzCutoutTake(request_, mask_.alpha.data(), static_cast<int>(mask_.alpha.size()), nullptr, why, sizeof why)) {
            state_.store(State::Done);
        } else {
            mask_ = {};
            error_ = why;
            state_.store(State::Failed);
        }
    } else {
        gzCutoutTake(request_, nullptr, 0, nullptr, why, sizeof why);
        error_ = why[0] ? why : "the cut-out stopped";
        state_.store(error_ == "cancelled" ? State::Cancelled : State::Failed);
    }
    request_ = 0;
    return state_.load();
}

void SubjectCutoutJob::cancel() {
    if (!request_) return;
    gzCutoutDrop(request_, 1);
    request_ = 0;
    if (state_.load() == State::Running) state_.store(State::Cancelled);
}

// A face search is short: one dropped halfway is left to finish and forgotten.
FaceSearchJob::FaceSearchJob(const Picture& picture) {
    const std::vector<uint8_t> pixels = rgbaPixels(picture);
    if (pixels.empty() || !subjectCutoutAvailable()) {
        done_ = true;
        return;
    }
    request_ = gzCutoutPost(1, pixels.data(), picture.width(), picture.height(), 0, 0, 0, 0, 0, 0, 0, 1);
}

FaceSearchJob::~FaceSearchJob() {
    // Without the stop flag the worker goes on, sparing any cut-out that shares it.
    if (request_) gzCutoutDrop(request_, 0);
}

bool FaceSearchJob::done() const {
    if (done_ || !request_) return true;
    const int s = gzCutoutState(request_);
    if (s == 0) return false;
    int f[4] = {};
    char why[128] = {};
    if (gzCutoutTake(request_, nullptr, 0, f, why, sizeof why)) face_ = PixelRect{f[0], f[1], f[2], f[3]};
    request_ = 0;
    done_ = true;
    return true;
}

#else  // a thread of the program's own

SubjectCutoutJob::SubjectCutoutJob(const Picture& picture, std::optional<PixelRect> rect, CutoutOptions options)
    : width_(picture.width()), height_(picture.height()) {
    pixels_ = rgbaPixels(picture);
    // The thread uses this object directly, so pixels_ must be filled before it starts and the
    // destructor must join it.
    thread_ = std::thread([this, rect, options] { run(rect, options); });
}

SubjectCutoutJob::~SubjectCutoutJob() {
    // Cancelling first lets the join end as soon as the cut-out heeds the flag.
    cancel();
    if (thread_.joinable()) thread_.join();
}

// The acquire pairs with the release stores in run(): whoever sees Done or Failed also sees the
// finished mask_ or error_.
SubjectCutoutJob::State SubjectCutoutJob::state() const { return state_.load(std::memory_order_acquire); }

// Only raises the flag; the state changes when run() notices it.
void SubjectCutoutJob::cancel() { cancel_.store(true, std::memory_order_relaxed); }

void SubjectCutoutJob::run(std::optional<PixelRect> rect, CutoutOptions options) {
    const ImageView view{pixels_.data(), width_, height_, static_cast<size_t>(width_) * 4, true};
    if (pixels_.empty()) {
        error_ = "the picture is empty";
        state_.store(State::Failed, std::memory_order_release);
        return;
    }
    Result<AlphaMask> m = cutOutSubject(view, rect, options, &cancel_);
    // Tested before the result, so a cancel that comes as the cut-out finishes still wins and the
    // mask is discarded.
    if (cancel_.load(std::memory_order_relaxed)) {
        state_.store(State::Cancelled, std::memory_order_release);
    } else if (m) {
        mask_ = std::move(m).value();
        state_.store(State::Done, std::memory_order_release);
    } else {
        error_ = m.reason();
        state_.store(State::Failed, std::memory_order_release);
    }
}

FaceSearchJob::FaceSearchJob(const Picture& picture) : pixels_(rgbaPixels(picture)) {
    const int w = picture.width(), h = picture.height();
    thread_ = std::thread([this, w, h] {
        if (!pixels_.empty()) face_ = findFace(ImageView{pixels_.data(), w, h, static_cast<size_t>(w) * 4, true});
        done_.store(true, std::memory_order_release);
    });
}

FaceSearchJob::~FaceSearchJob() {
    // The search has no cancel flag, so this waits until it has finished.
    if (thread_.joinable()) thread_.join();
}

bool FaceSearchJob::done() const { return done_.load(std::memory_order_acquire); }

#endif

// Meant to be called repeatedly: the first call only starts the search, later ones return nothing
// until it ends.
std::optional<PixelRect> FirstFaceSearch::poll(const Picture& picture, bool userActed) {
    if (done_) return std::nullopt;
    if (!started_) {
        started_ = true;
        if (!subjectCutoutAvailable()) {
            done_ = true;
            return std::nullopt;
        }
        search_ = std::make_unique<FaceSearchJob>(picture);
        return std::nullopt;
    }
    if (userActed) touched_ = true;
    if (!search_->done()) return std::nullopt;
    done_ = true;
    // Copied out before the reset destroys the job that holds it.
    std::optional<PixelRect> face = search_->face();
    search_.reset();
    // What the user already took hold of stays where the user put it.
    if (touched_) return std::nullopt;
    return face;
}

}  // namespace gz
