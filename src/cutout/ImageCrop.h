#pragma once
// The soft eraser: a round brush that rubs its node's picture away (opacity 0) or paints erased
// parts back (any other opacity). The middle of a dab clears fully, the rim leaves the picture
// partly see-through, and a dab never makes a pixel more opaque in erase mode.
//
// The brush edits a float working copy of the whole picture, read once by getDataFromSprite, and
// writes back only the square a dab covered, so a stroke on a large cut-out stays cheap. Each stroke
// is one undo step of the alpha it changed. The
// component's enabled flag tells SetCropUsgTextureToRenderer that a picture was loaded.

#include <optional>
#include <vector>

#include "cutout/StrokeGuard.h"
#include "cutout/StrokeUndo.h"
#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class ImageCrop : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<SpriteRenderer> _spriteRenderer;
    int diameter = 50;  // picture pixels
    float opacity = 0;  // 0 erases, anything else restores
    Ref<Sprite> _image;
    float _width = 0, _height = 0;
    std::vector<Color> colors;
    BoundEvent cropCompleteEvent;

    static void describe(TypeInfo<ImageCrop>& t);

    void getDataFromSprite();
    // A dab at the pointer while the primary button or first touch is held; a drag fills the way
    // from the stroke's last dab with dabs a fraction of the brush apart. Two fingers zoom the
    // view instead: a press that gains a second finger paints no more, and when that happens within
    // its first frames (fingers of one pinch seldom land together) what it painted is taken back.
    void setMouseDown();
    void setMouseDrag();
    void ChangeValueOpacity(float value) { opacity = value; }
    // From a size slider: whole picture pixels, at least 2 so a dab always covers a pixel.
    void ChangeValueDiameter(float value);
    void createItem();
    void backToImageMasked();

    // One dab centred on picture pixel (cx, cy); the first of a stroke opens its undo step.
    void dab(int cx, int cy);
    // Closes the running stroke into one undo step (also done once the pointer is up).
    void endStroke();

    void onFrame() override;
    void onDeactivate() override { endStroke(); }

    static float distance(const Vec2& point1, const Vec2& point2) { return gz::distance(point1, point2); }

private:
    void dabAtPointer(bool continuesStroke);
    std::optional<Vec2> lastDab_;  // picture pixels of the stroke's last dab

    cutout::StrokeGuard strokeGuard;
    // Reads into the working copy what changed in the picture since this brush last wrote it.
    void catchUp(const Picture& picture);
    StrokeRecorder stroke_;
    uint64_t seenVersion_ = 0;
};

}  // namespace gz
