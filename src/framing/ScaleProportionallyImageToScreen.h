#pragma once
// Fits its node's sprite to the screen. The second version fits the longer side to p² of the visible
// width (p = percentImageSizeLimit: the percent enters the width target twice); the first version
// fits a box p²·U wide and p·V high by comparing diagonals. Runs on request, each time the node
// becomes active if `onEnableStart`, and every frame if `isUpdate`; only while a sprite is shown.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class ScaleProportionallyImageToScreen : public Component {
public:
    float percentImageSizeLimit = 1;
    bool scaleVersion2 = true;
    bool isUpdate = true;
    bool onEnableStart = false;

    static void describe(TypeInfo<ScaleProportionallyImageToScreen>& t);

    void onActivate() override;
    void onFrame() override;

    // The fit of the version `scaleVersion2` chooses.
    void fit();
    void resize();
    void resize2();

private:
    // The node's renderer when it shows a sprite, else none.
    SpriteRenderer* shownSprite();

    Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace gz
