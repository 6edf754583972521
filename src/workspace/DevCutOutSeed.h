#pragma once
// Development aid: stands in for the eraser screen by turning a picture into a cut-out (an oval
// with a soft rim, the rest transparent, as a rubbed-out photo looks), storing it as the project's
// cut-out and opening the next scene. Lets the workspace be tried and photographed on its own.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Picture.h"

namespace gz {

template <class T>
class TypeInfo;
class SharedManager;

class DevCutOutSeed : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<Picture> picture;
    std::string nextScene = "Workspace";

    static void describe(TypeInfo<DevCutOutSeed>& t);

    // The soft oval cut-out of a picture (a new picture; the source is untouched).
    static Ref<Picture> ovalCutOut(const Picture& source);

    void onStart() override;
};

}  // namespace gz
