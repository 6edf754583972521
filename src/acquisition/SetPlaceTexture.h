#pragma once
// Takes the picture of a chosen menu entry (a sample photo) as the project's capture.
//
// The store destroys the capture when it is next replaced, and an entry's picture is usually an
// asset the menu keeps showing, so the store is handed a copy of its own.

#include "platform/core/Component.h"
#include "store/SharedManager.h"

namespace gz {

class VelMenuItem;

class SetPlaceTexture : public Component {
public:
    Ref<SharedManager> sharedManager;

    static void describe(TypeInfo<SetPlaceTexture>& t);

    void SetPlaceTextureToManager(VelMenuItem* entry);
};

}  // namespace gz
