#pragma once
// A stand-alone photo on its own screen: one button just outside the top-right corner turns it,
// another just outside the bottom-right corner scales it, and a thin white outline follows it.
// It keeps no record and takes part in no selection. The scale step divides by the current scale,
// so a large picture changes less per finger move; no factor goes below 0.2.

#include <array>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class PhotoItem : public Component {
public:
    static constexpr float kMinScale = 0.2f;

    std::vector<Color> basePixels;  // the picture at full opacity, in the picture's pixel order
    Ref<Node> rotateButton;
    Ref<Node> scaleButton;

    static void describe(TypeInfo<PhotoItem>& t);

    void onStart() override;
    void onFrame() override;

    // Alpha of every pixel = basePixels alpha × o; earlier calls do not compound.
    void setOpacity(float o);
    // Fills basePixels from the shown picture and gives the item its own copy of that picture.
    void captureBasePixels();
    void rotateButtonMouseDown();
    void rotateButtonMouseUp() { rotate = false; }
    void scaleButtonMouseDown();
    void scaleButtonMouseUp() { scale = false; }

    float getTotalRotation() const { return totalRot; }
    const std::array<Vec3, 5>& getOutline() const { return positions; }

private:
    std::optional<Vec2> pointerWorld() const;
    Vec2 centre() const { return transform().localPosition().xy(); }
    void rotateStep(const Vec2& q);
    void scaleStep(const Vec2& q);
    void placeButtons();

    bool rotate = false;
    bool scale = false;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<BoxCollider> boxCollider;
    Ref<LineRenderer> line;
    std::array<Vec3, 5> positions{};
    float oldRotate = 0;
    float totalRot = 0;
    float curDist = 0;
    float oldDist = 0;
};

}  // namespace gz
