#pragma once
// Starts a deferred capture on the node `placeForCamera` and shows the clipped picture on
// `destination` once it arrives. One capture at a time.

#include "export/MapCameraBehaviour.h"
#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class CatchImageFromScreen : public Component {
public:
    Ref<Node> placeForCamera;
    Ref<SpriteRenderer> backgroundImage;
    Ref<SpriteRenderer> destination;
    BoundEvent catchCompleteEvent;
    Ref<MapCameraBehaviour> mapCamera;

    static void describe(TypeInfo<CatchImageFromScreen>& t);

    void catchImage();
    void getImage(Ref<Picture> picture);
};

}  // namespace gz
