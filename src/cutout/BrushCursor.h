#pragma once
// A ring that shows how far a brush reaches: its node is scaled every frame so that the ring's
// sprite is as wide as the brush's diameter on screen. With `followPointer` it also sits under
// the pointer (the mouse on the desktop, the finger on a phone) and hides while there is none or
// while the brush would not reach the picture from there.
// Serves the soft eraser (`imageCrop`) or the mask brush (`shadowCrop`), whichever is set.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;
class ImageCrop;
class ShadowCrop;

class BrushCursor : public Component {
public:
    Ref<ImageCrop> imageCrop;
    Ref<ShadowCrop> shadowCrop;
    bool followPointer = false;

    static void describe(TypeInfo<BrushCursor>& t);

    void onFrame() override;

    // The brush's diameter in world units; 0 while its picture is not loaded.
    float brushWorldDiameter() const;

private:
    // Whether a dab of this world radius at `point` would touch the brush's picture.
    bool reaches(const Vec2& point, float radius) const;
};

}  // namespace gz
