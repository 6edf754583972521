/*
 * Runs one background removal at a time as a job that onFrame polls. removeBackground picks what
 * the job works on, the whole photo with the cut's rectangle or the cut alone, and from then on
 * job_ marks the busy state. onFrame cancels on back, or calls finish once the job is no longer
 * running. finish narrows the mask to cutRect_ where one is set, then writes it into the store's
 * cut or the brush's mask. A cancel, a finish and a deactivation while working share stop, which
 * drops the job and hides the busy node.
 */
#include "cutout/AutoCutout.h"

#include <algorithm>

#include "cutout/CropPolygon.h"
#include "cutout/ShadowCrop.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "store/SystemBackButton.h"

namespace gz {

namespace {

// The mask value at picture pixel (x, y) of a w x h picture, the mask stretched over it.
uint8_t maskAt(const AlphaMask& mask, int x, int y, int w, int h) {
    if (mask.width == w && mask.height == h) return mask.alpha[static_cast<size_t>(y) * w + x];
    // Samples by truncation: a mask 100 wide over a picture 400 wide gives x = 399 the column 399
    // * 100 / 400 = 99, its last. The product is widened to long long so that it cannot overflow
    // an int.
    const int mx = std::min(mask.width - 1, static_cast<int>(static_cast<long long>(x) * mask.width / w));
    const int my = std::min(mask.height - 1, static_cast<int>(static_cast<long long>(y) * mask.height / h));
    return mask.alpha[static_cast<size_t>(my) * mask.width + mx];
}

}  // namespace

void AutoCutout::describe(TypeInfo<AutoCutout>& t) {
    t.field("sharedManager", &AutoCutout::sharedManager)
        .field("busy", &AutoCutout::busy)
        .field("spinner", &AutoCutout::spinner)
        .field("entry", &AutoCutout::entry)
        .field("systemBack", &AutoCutout::systemBack)
        .field("shadowCrop", &AutoCutout::shadowCrop)
        .field("cropPolygon", &AutoCutout::cropPolygon)
        .field("completeEvent", &AutoCutout::completeEvent)
        .field("failedEvent", &AutoCutout::failedEvent)
        .method("removeBackground", &AutoCutout::removeBackground)
        .method("cancel", &AutoCutout::cancel);
}

void AutoCutout::onActivate() {
    // This only hides. Where the cut-out is available, entry keeps whatever state the scene gave
    // it.
    if (entry && !subjectCutoutAvailable()) entry->setActive(false);
}

void AutoCutout::removeBackground() {
    // A second press while a job runs is ignored, so the running job is not replaced.
    if (job_ || !sharedManager) return;
    Ref<Picture> base = sharedManager->getBasePixels();
    // withAlpha copies pixels from RGBA8 only, so another format is turned away before any work
    // starts. This exit logs but raises no event.
    if (!base || base->format() != PixelFormat::RGBA8) {
        Log::line("AutoCutout: no cut to remove the background from");
        return;
    }
    // A rectangle left from an earlier run would make finish take a part of a mask that already
    // covers just the cut.
    cutRect_.reset();
    Ref<Picture> photo = cropPolygon && cropPolygon->render && cropPolygon->render->sprite
                             ? cropPolygon->render->sprite->picture()
                             : Ref<Picture>();
    if (photo && photo->format() != PixelFormat::A8) cutRect_ = cropPolygon->cutRect();
    // The rectangle comes from the frame as it stands now, the stored cut from when it was
    // confirmed. Their sizes must agree, or the mask's part would not match the cut pixel for
    // pixel.
    if (cutRect_ && cutRect_->width == base->width() && cutRect_->height == base->height()) {
        job_ = std::make_unique<SubjectCutoutJob>(*photo, *cutRect_);
    } else {
        // The cut alone: the box inside it comes from the face found, or is its middle 90 %, so
        // that a margin of background seeds the colour models.
        cutRect_.reset();
        job_ = std::make_unique<SubjectCutoutJob>(*base);
    }
    if (systemBack) systemBack->setEnabled(false);
    showBusy(true);
}

// Raises neither completeEvent nor failedEvent, and does nothing when no job is running.
void AutoCutout::cancel() {
    if (!job_) return;
    stop();
    Log::line("AutoCutout: cancelled");
}

void AutoCutout::stop() {
    job_.reset();
    showBusy(false);
    // Not at once: the back key that cancelled is still down this frame.
    wakeBackNextFrame_ = true;
}

void AutoCutout::onFrame() {
    // If a new job began before this frame, the button stays asleep and the flag stays set until
    // that job has ended.
    if (wakeBackNextFrame_ && !job_) {
        wakeBackNextFrame_ = false;
        if (systemBack) systemBack->setEnabled(true);
    }
    if (!job_) return;
    // Back is looked at before the job's state, so pressing it in the very frame the job ends
    // still discards the result.
    if (engine().input().backDown()) {
        cancel();
        return;
    }
    if (spinner) {
        // One full turn a second whatever the frame rate: a frame of 0.1 s takes 36 degrees off.
        // The angle carries on from the previous run.
        spinnerAngle_ -= 360.0f * engine().deltaTime();
        spinner->transform.setLocalAngleZ(spinnerAngle_);
    }
    if (job_->state() != SubjectCutoutJob::State::Running) finish();
}

void AutoCutout::finish() {
    const SubjectCutoutJob::State state = job_->state();
    // stop resets job_, but the error text and the mask are still needed below, so the job moves
    // to a local first. By the time the events fire, isBusy is already false.
    std::unique_ptr<SubjectCutoutJob> job = std::move(job_);
    stop();
    if (state != SubjectCutoutJob::State::Done) {
        Log::line("AutoCutout: " + job->error());
        failedEvent.invoke();
        return;
    }
    Ref<Picture> base = sharedManager ? sharedManager->getBasePixels() : Ref<Picture>();
    if (!base) return;
    // With cutRect_ set the mask covers the whole photo and only the cut's part is wanted.
    // Otherwise the job ran on the cut itself and its mask is used as it is.
    const AlphaMask mask = cutRect_ ? part(job->mask(), *cutRect_) : job->mask();
    // A frame laid inside the person leaves nothing that looks unlike the outside: a cut with
    // next to nothing kept is no result, and the cut stays as it was.
    size_t kept = 0;
    for (uint8_t a : mask.alpha) kept += a >= 128;
    // A cut of 1000 x 1000 pixels needs at least 30000 mask values of 128 or more to count as a
    // result.
    if (kept < mask.alpha.size() * kMinKeptShare) {
        Log::line("AutoCutout: no subject found in the cut");
        failedEvent.invoke();
        return;
    }
    // With a mask brush set, the store's cut is not touched; only the brush's mask changes.
    if (shadowCrop) {
        if (!shadowCrop->transparent) return;
        paintBackground(*shadowCrop->transparent, mask);
    } else {
        // The store gets a new picture, so the old one's filter and wrap settings have to be
        // carried over here.
        Ref<Picture> cut = withAlpha(*base, mask);
        cut->filter = base->filter;
        cut->wrap = base->wrap;
        sharedManager->setBasePixels(cut);
    }
    completeEvent.invoke();
}

void AutoCutout::showBusy(bool shown) {
    if (busy) busy->setActive(shown);
}

Ref<Picture> AutoCutout::withAlpha(const Picture& picture, const AlphaMask& mask) {
    const int w = picture.width(), h = picture.height();
    Ref<Picture> out = Picture::create(w, h, PixelFormat::RGBA8, false);
    if (picture.format() != PixelFormat::RGBA8 || mask.width <= 0 || mask.height <= 0) return out;
    std::vector<uint8_t> px = picture.raw();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t& a = px[(static_cast<size_t>(y) * w + x) * 4 + 3];
            // Multiplying instead of replacing keeps what was already transparent: an alpha of 128
            // under a mask of 128 becomes 128 * 128 / 255 = 64, and 0 stays 0.
            a = static_cast<uint8_t>(a * maskAt(mask, x, y, w, h) / 255);
        }
    out->rawMutable() = std::move(px);
    out->apply();
    return out;
}

AlphaMask AutoCutout::part(const AlphaMask& mask, const PixelRect& rect) {
    AlphaMask out;
    // An empty mask or rectangle gives an empty mask, which also keeps the clamps below from
    // getting an upper limit of -1.
    if (mask.width <= 0 || mask.height <= 0 || rect.empty()) return out;
    out.width = rect.width;
    out.height = rect.height;
    out.alpha.resize(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y) {
        const int sy = std::clamp(rect.y + y, 0, mask.height - 1);
        for (int x = 0; x < rect.width; ++x) {
            // For a mask 100 wide and a rectangle of width 20 at x = 90, the first ten columns
            // read 90 to 99 and the last ten repeat 99.
            const int sx = std::clamp(rect.x + x, 0, mask.width - 1);
            out.alpha[static_cast<size_t>(y) * rect.width + x] = mask.alpha[static_cast<size_t>(sy) * mask.width + sx];
        }
    }
    return out;
}

// Overwrites every pixel of the brush's mask, so strokes painted before are replaced, not added
// to.
void AutoCutout::paintBackground(Picture& brushMask, const AlphaMask& mask) {
    if (brushMask.format() != PixelFormat::RGBA8 || mask.width <= 0 || mask.height <= 0) return;
    const int w = brushMask.width(), h = brushMask.height();
    // A mask value of one half hides the photo fully (the merge's alpha is 1 - 2 x value).
    const uint8_t fresh = toByte(ShadowCrop::kFreshMask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = brushMask.rowMutable(y).data();
        for (int x = 0; x < w; ++x) {
            const int background = 255 - maskAt(mask, x, y, w, h);
            row[4 * x + 0] = 255, row[4 * x + 1] = 0, row[4 * x + 2] = 0;
            // Scales the background share to at most 128, rounded: 255 gives 128, 100 gives 50 and
            // 0 gives 0. The maximum with the fresh value keeps subject pixels from falling below
            // an unpainted mask.
            row[4 * x + 3] = static_cast<uint8_t>(std::max<int>(fresh, (background * 128 + 127) / 255));
        }
    }
    brushMask.apply();
}

}  // namespace gz
