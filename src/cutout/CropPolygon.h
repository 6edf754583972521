#pragma once
// The cut-out frame: a rectangle over the photo that the user drags with one finger and resizes
// with the round handle at its lower right corner (ScaleCircle). Every frame it is kept inside the
// photo and at least 15 % of the photo's width and height, and its outline, press area and handle
// follow it. Confirming copies the photo's pixels under the frame into the store's basePixels.
//
// The frame node's parent must have its origin at the photo's centre and no scale: the frame's
// local position is compared with half the photo's world size.
//
// The store remembers the last cut (as shares of the photo): coming back to this screen with the same
// photo shows the frame there again, and confirming the same cut keeps the cut-out already made, with
// the eraser's or mask brush's work on it.

#include <array>
#include <optional>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/reflect/Events.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class CropPolygon : public Component {
public:
    static constexpr float kMinShare = 0.15f;
    static constexpr float kFrameZ = -0.02f;
    static constexpr float kHandleZ = -0.03f;

    Ref<SharedManager> sharedManager;
    Ref<SpriteRenderer> render;
    Ref<SpriteRenderer> scaleCircle;
    Ref<LineRenderer> line;
    std::array<Vec3, 5> vertex{};
    Vec2 size{1, 1};  // half width and half height, world units
    Ref<BoxCollider> collide;
    bool isInit = false;
    BoundEvent cropCompleteEvent;

    static void describe(TypeInfo<CropPolygon>& t);

    // Once per component life; later calls return at once.
    void init();
    void getDataFromSprite();
    void cropAndMoveImageToMaskedPlace();

    void onFrame() override;

    // The pixels of `photo` under a frame covering the share (sx, sy) of it, starting at the share
    // (ox, oy) from its lower left corner; sizes and offsets truncate. Reads past the photo's right
    // or top edge take the edge pixel.
    static Ref<Picture> cut(const Picture& photo, float sx, float sy, float ox, float oy);
    // The photo's pixels the cut would take now (rows from the bottom; it may reach past the
    // photo's right or top edge), so that other work can see the cut inside the whole photo.
    // None without a photo.
    std::optional<PixelRect> cutRect() const;

private:
    void clampToPhoto();
    // Puts the frame back where the last cut of this same photo was taken, once the photo has a size.
    void restoreKeptFrame();
    bool frameRestored_ = false;
};

}  // namespace gz
