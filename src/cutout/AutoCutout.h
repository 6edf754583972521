#pragma once
// "Remove background": lifts the subject out of the store's cut (basePixels) with the platform's
// subject cut-out, on a worker thread, while `busy` shows and the screen stays responsive. Done, it
// either gives the cut the subject's mask as its alpha (the soft eraser then starts from it, and
// its Erase and Restore refine it) or, with `shadowCrop` set, paints the background into the mask
// brush's mask. Back, or `cancel`, while it works stops it and leaves everything as it was.
//
// On the cut-out screen the frame is the box around the subject and the photo around it shows the
// background, so the work runs on the whole photo and the cut's part of the mask is kept. Elsewhere
// (the mask brush) it runs on the cut alone, in a box around the face or its middle 90 %.
//
// Where the platform has no cut-out, `entry` (the button that starts it) is hidden.

#include <memory>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/vision/SubjectCutout.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;
class CropPolygon;
class ShadowCrop;
class SystemBackButton;

class AutoCutout : public Component {
public:
    // Below this share of the cut kept as subject the result counts as a failure.
    static constexpr double kMinKeptShare = 0.03;

    Ref<SharedManager> sharedManager;
    Ref<Node> busy;                    // shown while the cut-out runs
    Ref<Node> spinner;                 // turned every frame while it runs
    Ref<Node> entry;                   // hidden where the cut-out is not available
    Ref<SystemBackButton> systemBack;  // asleep while it runs, so that back cancels instead
    Ref<ShadowCrop> shadowCrop;        // set: the result goes into this mask brush's mask
    Ref<CropPolygon> cropPolygon;      // set: the cut-out works on the whole photo, its frame the box
    BoundEvent completeEvent;          // the result is in place
    BoundEvent failedEvent;            // no result (not cancelled)

    static void describe(TypeInfo<AutoCutout>& t);

    void onActivate() override;
    void onDeactivate() override {
        if (job_) stop();
    }
    void onFrame() override;

    void removeBackground();
    void cancel();
    bool isBusy() const { return job_ != nullptr; }

    // The picture with the mask as its alpha (same size, rows alike); an A8 mask of another size is
    // stretched to it. Colours stay, so restoring alpha brings the photo back.
    static Ref<Picture> withAlpha(const Picture& picture, const AlphaMask& mask);
    // The part `rect` of a mask; pixels past its edges repeat the edge, as the cut's do.
    static AlphaMask part(const AlphaMask& mask, const PixelRect& rect);
    // The mask brush's mask for a subject mask: the background painted, the subject left fresh.
    static void paintBackground(Picture& brushMask, const AlphaMask& mask);

private:
    void finish();
    void stop();
    void showBusy(bool shown);

    std::unique_ptr<SubjectCutoutJob> job_;
    std::optional<PixelRect> cutRect_;  // the cut inside the photo the job works on
    bool wakeBackNextFrame_ = false;
    float spinnerAngle_ = 0;
};

}  // namespace gz
