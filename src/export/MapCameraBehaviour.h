#pragma once
// The deferred capture: renders its own camera one frame after set-up into a target one and a half
// times the screen, cuts the template's rectangle out of it after the render and hands the clipped
// picture to its delegate. Set-up runs on creation when `cam` is set, or when setUp() is called.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/CallbackList.h"

namespace gz {

template <class T>
class TypeInfo;

using ImageCatchDelegate = CallbackList<Ref<Picture>>;

class MapCameraBehaviour : public Component {
public:
    Ref<SpriteRenderer> backgroundImage;
    Ref<Camera> cam;
    Ref<RenderTarget> renderTexture;
    Ref<Picture> texture;
    bool render = false;
    int32_t renderFrameDelay = 0;
    bool renderNow = false;
    ImageCatchDelegate createdImageDelegate;

    static void describe(TypeInfo<MapCameraBehaviour>& t);

    void onCreate() override { setUp(); }
    void onFrame() override;
    void onAfterRender() override;
    // Creates the target and the frame picture and arms the render; nothing without `cam`.
    void setUp();

private:
    void release();
};

}  // namespace gz
