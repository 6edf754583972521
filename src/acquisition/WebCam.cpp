#include "acquisition/WebCam.h"

#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/PictureTransforms.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {

namespace {

bool onPhone() {
    auto* app = Services::current().app.get();
    return app && app->isPhone();
}

}  // namespace

void WebCam::describe(TypeInfo<WebCam>& t) {
    t.field("rawimage", &WebCam::rawimage)
        .field("currentCamera", &WebCam::currentCamera)
        .field("init", &WebCam::init)
        .field("catchImage", &WebCam::catchImage)
        .field("noCamera", &WebCam::noCamera)
        .method("nextCamera", &WebCam::nextCamera)
        .method("makeSnapshot", &WebCam::makeSnapshot)
        .method("closeCamera", &WebCam::closeCamera);
}

void WebCam::onActivate() {
    Resources::sweep();
    createFeed();
    if (!feed_) return;
    // currentCamera is left as it was: a later snapshot is still turned for the camera last chosen.
    const auto cameras = feed_->list();
    if (cameras.empty()) noCamera.invoke();
    // A feed made just now already plays the first camera; opening a device twice is slow.
    if (!cameras.empty() && (!feed_->isPlaying() || feed_->deviceName() != cameras.front()))
        feed_->start(cameras.front());
    showFeed();
    if (onPhone()) turnView(-90);
}

void WebCam::onStart() { createFeed(); }

void WebCam::createFeed() {
    // `init` alone is not trusted: a copied node or a scene file may carry it without a feed.
    if (init && feed_) return;
    init = true;
    feed_ = Services::current().makeCameraFeed();
    feed_->start();
    showFeed();
    sizeView();
    if (onPhone()) turnView(-90);
}

void WebCam::sizeView() {
    // The first frame often arrives a few frames after the feed starts, and a camera switch may
    // bring another size: the view follows the feed whenever its size is new.
    if (!rawimage || !feed_ || feed_->width() <= 0 || feed_->height() <= 0) return;
    if (feed_->width() == sizedWidth_ && feed_->height() == sizedHeight_) return;
    sizedWidth_ = feed_->width();
    sizedHeight_ = feed_->height();
    if (auto* rect = rawimage->node()->get<LayoutRect>())
        rect->setSize({static_cast<float>(sizedWidth_), static_cast<float>(sizedHeight_)});
}

void WebCam::showFeed() {
    // The feed makes a new picture when the frame size changes, so this is refreshed every frame.
    if (rawimage && feed_) rawimage->setTexture(feed_->picture());
}

void WebCam::turnView(float degrees) {
    if (rawimage) rawimage->transform().setAngleZ(degrees);
}

void WebCam::onFrame() {
    if (!feed_) return;
    if (feed_->isPlaying()) feed_->update();
    showFeed();
    sizeView();
    fitView();
}

void WebCam::fitView() {
    Camera* camera = Camera::main();
    if (!rawimage || !camera) return;
    const int w = feed_->width();
    const int h = feed_->height();
    if (w <= 0 || h <= 0) return;
    Transform& view = rawimage->transform();
    const Vec3 scale = view.localScale();
    const float visibleHeight = 2.0f * camera->orthographicSize;
    const float visibleWidth =
        visibleHeight / static_cast<float>(engine().screenHeight()) * static_cast<float>(engine().screenWidth());
    const float shownWidth = scale.x * static_cast<float>(w);
    const float shownHeight = scale.y * static_cast<float>(h);
    float next;
    if (shownWidth - visibleWidth < shownHeight - visibleHeight) {
        if (shownWidth == visibleWidth) return;
        next = visibleWidth / static_cast<float>(w);
    } else {
        if (shownHeight == visibleHeight) return;
        // Divided by the width: turned on a phone, the frame's width spans the visible height.
        next = visibleHeight / static_cast<float>(w);
    }
    view.setLocalScale({next, next, scale.z});
}

void WebCam::nextCamera() {
    if (!feed_) return;
    const auto cameras = feed_->list();
    if (cameras.size() <= 1) return;
    currentCamera = currentCamera + 1 > 1 ? 0 : currentCamera + 1;
    feed_->stop();
    feed_->start(cameras[static_cast<size_t>(currentCamera)]);
    showFeed();
    if (onPhone()) turnView(currentCamera == 1 ? -270.0f : -90.0f);
}

void WebCam::makeSnapshot() {
    if (!feed_ || !feed_->picture()) return;
    const int w = feed_->width();
    const int h = feed_->height();
    const std::vector<Color32> frame = feed_->picture()->getPixels32();

    // The frame turned sideways (h wide, w high): clockwise for camera 0, counter-clockwise for 1;
    // the quarter turn below then brings it upright.
    std::vector<Color32> sideways(frame.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int column = currentCamera == 1 ? h - 1 - y : y;
            const int row = currentCamera == 0 ? w - 1 - x : x;
            sideways[static_cast<size_t>(column) + static_cast<size_t>(row) * h] =
                frame[static_cast<size_t>(x) + static_cast<size_t>(y) * w];
        }
    }
    Ref<Picture> shot = Picture::create(h, w, PixelFormat::RGB8, false);
    shot->linear = true;
    shot->filter = FilterMode::Trilinear;
    shot->anisoLevel = 16;
    shot->wrap = WrapMode::Clamp;
    shot->setPixels32(sideways);
    shot->apply();

    Ref<Picture> upright = rotateTexture(*shot, shot->format());
    shot->destroy();
    catchImage.invoke(upright);
    closeCamera();
}

void WebCam::closeCamera() {
    if (feed_) feed_->stop();
    Resources::sweep();
}

}  // namespace gz
