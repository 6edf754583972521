/*
 * Spreads a capture over several frames with two flags. setUp allocates the target and arms
 * `render`; onFrame waits out the delay, then swaps `render` for `renderNow` and renders;
 * onAfterRender uses up `renderNow`, reads the pixels back, clips them and passes the result on.
 * The target and the full frame live only from setUp to release.
 */
#include "export/MapCameraBehaviour.h"

#include "export/FrameClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void MapCameraBehaviour::describe(TypeInfo<MapCameraBehaviour>& t) {
    t.field("backgroundImage", &MapCameraBehaviour::backgroundImage)
        .field("cam", &MapCameraBehaviour::cam)
        .field("render", &MapCameraBehaviour::render)
        .field("renderFrameDelay", &MapCameraBehaviour::renderFrameDelay)
        .field("renderNow", &MapCameraBehaviour::renderNow);
}

void MapCameraBehaviour::setUp() {
    // An existing target means a capture is already armed, so a second call neither allocates
    // again nor restarts the delay.
    if (!cam || renderTexture) return;
    const int width = static_cast<int>(static_cast<float>(engine().screenWidth()) * exporting::kFrameScale);
    const int height = static_cast<int>(static_cast<float>(engine().screenHeight()) * exporting::kFrameScale);
    renderTexture = RenderTarget::create(width, height);
    texture = Picture::create(width, height, PixelFormat::RGB8, false);
    texture->linear = true;
    texture->filter = FilterMode::Trilinear;
    texture->wrap = WrapMode::Clamp;
    cam->setTargetTexture(renderTexture);
    RenderTarget::setActive(renderTexture.get());
    render = true;
    // With 1, the first onFrame only counts down and the second one renders.
    renderFrameDelay = 1;
    renderNow = false;
}

void MapCameraBehaviour::onFrame() {
    if (!render) return;
    if (renderFrameDelay > 0) {
        --renderFrameDelay;
        return;
    }
    render = false;
    // Must be set before the render, because onAfterRender ignores any call that finds it false.
    renderNow = true;
    // Edges are drawn without multisampling in any case, so there is no anti-aliasing level to lower.
    if (cam) cam->render();
}

void MapCameraBehaviour::onAfterRender() {
    if (!renderNow) return;
    renderNow = false;
    Log::line("map camera rendered");
    if (!cam || !renderTexture || !texture) {
        release();
        return;
    }
    Ref<Picture> clipped;
    if (backgroundImage) {
        renderTexture->readPixels(*texture, Rect{0, 0, static_cast<float>(texture->width()),
                                                 static_cast<float>(texture->height())},
                                  0, 0);
        clipped = exporting::clipFrame(*texture, cam->viewHeight(), cam->aspect(), *backgroundImage);
    }
    release();
    Resources::sweep();
    // Comes last, after the release: the handler may destroy this component and its camera, as
    // CatchImageFromScreen::getImage does. The clipped picture has its own pixels, so it outlives
    // the frame.
    createdImageDelegate(clipped);
}

void MapCameraBehaviour::release() {
    if (cam) cam->setTargetTexture(nullptr);
    RenderTarget::setActive(nullptr);
    if (texture) texture->destroy();
    if (renderTexture) renderTexture->destroy();
    texture = nullptr;
    renderTexture = nullptr;
}

}  // namespace gz
