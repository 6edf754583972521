/*
 * Runs one deferred capture from request to result. catchImage puts a camera and a capture
 * component on the chosen node and returns at once; the picture comes back frames later through
 * the delegate to getImage, which shows it, takes both components down and fires the completion
 * event. `mapCamera` is the state the two share: set means a capture is under way.
 */
#include "export/CatchImageFromScreen.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"

namespace gz {

void CatchImageFromScreen::describe(TypeInfo<CatchImageFromScreen>& t) {
    t.field("placeForCamera", &CatchImageFromScreen::placeForCamera)
        .field("backgroundImage", &CatchImageFromScreen::backgroundImage)
        .field("destination", &CatchImageFromScreen::destination)
        .field("catchCompleteEvent", &CatchImageFromScreen::catchCompleteEvent)
        .method("catchImage", &CatchImageFromScreen::catchImage)
        .method("getImage", &CatchImageFromScreen::getImage);
}

void CatchImageFromScreen::catchImage() {
    if (mapCamera || !placeForCamera) return;
    // Each capture ends by destroying the node's camera; the next one brings its own, framed like
    // the main camera, so capturing works more than once.
    Camera* camera = placeForCamera->get<Camera>();
    if (!camera) {
        camera = placeForCamera->add<Camera>();
        camera->isMain = false;
        if (Camera* main = Camera::main()) {
            camera->setOrthographicSize(main->orthographicSize);
            camera->setBackground(main->background);
        }
    }
    MapCameraBehaviour* capture = placeForCamera->add<MapCameraBehaviour>();
    mapCamera = capture;
    capture->backgroundImage = backgroundImage;
    capture->cam = camera;
    // Must follow the two assignments above: setUp does nothing while `cam` is null.
    capture->setUp();
    Ref<CatchImageFromScreen> self(this);
    capture->createdImageDelegate += [self](Ref<Picture> picture) {
        if (self) self->getImage(picture);
    };
    Log::line("catch image");
}

void CatchImageFromScreen::getImage(Ref<Picture> picture) {
    Log::line("get texture");
    // An empty picture leaves the old sprite in place, but the clean-up and the event below still
    // happen.
    if (destination && picture) destination->setSprite(Sprite::whole(picture));
    if (mapCamera) {
        if (Camera* camera = mapCamera->node()->get<Camera>()) camera->destroy();
        mapCamera->destroy();
    }
    // Lets catchImage start again.
    mapCamera = nullptr;
    catchCompleteEvent.invoke();
}

}  // namespace gz
