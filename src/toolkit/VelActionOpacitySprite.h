#pragma once
// Fades its node's sprite to `opacity`. The colour channels are written white: a tint is lost.

#include "platform/render/SpriteRenderer.h"
#include "toolkit/VelActionBase.h"

namespace gz {

class VelActionOpacitySprite : public VelActionBase {
public:
    float opacity = 0;  // the target alpha

    static void describe(TypeInfo<VelActionOpacitySprite>& t);

    void actionPercentProgress(float percent) override;
    void endAction() override;

protected:
    void captureStartValue() override;

private:
    float startOpacity = 0;
    Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace gz
