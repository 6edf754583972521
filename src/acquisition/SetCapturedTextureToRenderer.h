#pragma once
// Shows the project's capture on its node's sprite renderer; an empty capture slot leaves the
// node's sprite as it was.

#include "platform/core/Component.h"
#include "store/SharedManager.h"

namespace gz {

class SetCapturedTextureToRenderer : public Component {
public:
    Ref<SharedManager> sharedManager;
    // The framing screen: the whole photo a crop was taken from, when the store keeps one.
    bool showFramingPhoto = false;

    static void describe(TypeInfo<SetCapturedTextureToRenderer>& t);

    void setImageToRenderer();
};

}  // namespace gz
