#pragma once
// The mask brush: instead of editing the photo, the user paints a smaller red mask over it.
// Painted parts hide the photo, rubbed parts show it again. Under a finger the brush is an offset
// cursor that moves by the finger's movement, so the finger never covers the spot being painted;
// a mouse pointer hides nothing, so there the brush paints right under it. Between frames a
// stroke is filled with dabs a fraction of the brush apart.
//
// On start it builds the photo node "MainImage" and the mask node "Shadow" (whose touch relay
// feeds the brush). The mask is a fraction of the photo's size so that dabs stay cheap: each side
// shrinks by the ratio of the photo's area to 450000 pixels. Confirming merges photo and mask into
// the store's usgImageTexture. The mask lives in shadowMaskPixels from the start, so leaving and
// coming back (or quitting) keeps what was painted; each stroke is one undo step.

#include <optional>

#include "cutout/StrokeGuard.h"
#include "cutout/StrokeUndo.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/Picture.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class ShadowCrop : public Component {
public:
    static constexpr float kMaskArea = 450000.0f;
    static constexpr float kFreshMask = 0.01f;
    static constexpr float kHeightPercentLimit = 0.625f;

    Ref<SharedManager> sharedManager;
    Ref<CatchImageFromScreenAndShare> catchImageFromScreenAndShare;
    Ref<Picture> source;
    int diameter = 1;  // mask pixels
    bool rubber = true;
    bool nothing = false;
    Ref<Node> brushSprite;
    Ref<Picture> transparent;
    Ref<Node> mainImage;
    Ref<Node> transparentImage;
    Ref<BoxCollider> box;
    bool firstTouch = true;
    Vec2 previousMousePos;
    Vec2 mouseDelta;

    static void describe(TypeInfo<ShadowCrop>& t);

    void onStart() override;
    // Presses on the component's own node, when the scene gives it a collider.
    void onPressBegin() override { pressHandler(); }
    void onPressDrag() override { directDragHandler(); }
    void onPressEnd() override { releaseHandler(); }
    void onFrame() override;
    void onDeactivate() override { endStroke(); }

    void brush(int centreX, int centreY);
    static float distance(const Vec2& point1, const Vec2& point2) { return gz::distance(point1, point2); }
    void setIsRubber(bool value) { rubber = value; }
    void setIsNothing(bool value) { nothing = value; }
    void ChangeValueSize(float value);
    void setUsgImageTexture();
    void writeStickerToGallery();

    // The mask size for a photo: each side divided by max(area / 450000, 1) in single precision,
    // then truncated.
    static Vec2 maskSize(int photoWidth, int photoHeight);
    // Photo colour with alpha 1 - 2 x the mask value sampled for each photo pixel.
    static Ref<Picture> merge(const Picture& photo, const Picture& mask);

    // The relay's handlers on the mask node. Two fingers zoom the view instead of painting (see
    // StrokeGuard): pressBegan starts the guard, pressHandler asks it.
    void pressBegan();
    void pressHandler();
    void releaseHandler() {
        firstTouch = true;
        endStroke();
    }
    // Closes the running stroke into one undo step (also done once the pointer is up).
    void endStroke();
    void directDragHandler();

private:
    // The press area's lower left corner and size in world units (zero size without a box).
    Rect pressArea() const;
    bool pointerWorld(Vec2& out) const;
    Ref<Picture> mergedPicture() const;
    // The export screens' sticker writer saves the merged picture as a PNG in the sticker album.
    void handToStickerExporter(const Ref<Picture>& merged);
    // Paints at mask pixel `at` and on the way there from the stroke's last dab.
    void strokeTo(const Vec2& at);
    std::optional<Vec2> lastDab_;  // mask pixels of the stroke's last dab

    // False while the press may not paint; takes the press's strokes back when the guard says so.
    bool strokeMayPaint();

    cutout::StrokeGuard strokeGuard;
    bool strokeBegins = false;
    StrokeRecorder stroke_;
};

}  // namespace gz
