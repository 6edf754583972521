#pragma once
// The photo screen's rotate button: turns the picture on its node a quarter turn counter-clockwise
// and, with a facade, makes the turned picture the project's capture.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

class ImageRot90 : public Component {
public:
    Ref<SharedManager> sharedManager;  // may be absent: then only the display turns
    BoundEvent complete;

    static void describe(TypeInfo<ImageRot90>& t);

    void onStart() override;

    // A quarter turn counter-clockwise, one undo step. Nothing happens (and nothing is invoked)
    // while the node shows no picture.
    void makeRotate();

private:
    bool turn(int quarters);
    Ref<SpriteRenderer> spriteRenderer;
};

}  // namespace gz
