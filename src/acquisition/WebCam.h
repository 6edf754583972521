#pragma once
// The live camera screen: shows one of the device's first two cameras in `rawimage`, switches
// between them, and freezes the current frame into a new picture handed on by `catchImage`.
//
// On a phone the view is turned a quarter turn (the sensor lies sideways); the snapshot turns the
// frame back, so camera 0's picture shows the frame as delivered and camera 1's a half turn of it.

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/ImageElement.h"
#include "platform/render/Picture.h"
#include "platform/services/CameraFeed.h"

namespace gz {

using CameraTextureEvent = Event<Ref<Picture>>;

class WebCam : public Component {
public:
    Ref<ImageElement> rawimage;
    int32_t currentCamera = 0;  // 0 or 1: which camera the switch chose last
    bool init = false;          // the feed has been made
    CameraTextureEvent catchImage;

    BoundEvent noCamera;  // the machine has no camera: the scene says so

    static void describe(TypeInfo<WebCam>& t);

    void onActivate() override;
    void onStart() override;
    void onFrame() override;

    void nextCamera();
    void makeSnapshot();
    // Stops the feed; the screen is expected to move on.
    void closeCamera();

    // The live feed, none before the first activation.
    CameraFeed* feed() const { return feed_.get(); }

private:
    void createFeed();
    void showFeed();
    void turnView(float degrees);
    void fitView();

    std::unique_ptr<CameraFeed> feed_;
    int sizedWidth_ = 0, sizedHeight_ = 0;  // the feed size the view was last given
    void sizeView();
};

}  // namespace gz
