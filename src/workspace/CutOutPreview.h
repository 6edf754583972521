#pragma once
// Shows the project's cut-out on its node's renderer, fitted into a box, and follows the store when
// the cut-out is replaced. The blend filter menu uses one per entry, each drawn with its entry's
// shader over a piece of the template, so every entry previews its blend on the user's own photo.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Picture.h"

namespace gz {

template <class T>
class TypeInfo;
class SharedManager;

class CutOutPreview : public Component {
public:
    Ref<SharedManager> sharedManager;
    Vec2 fitSize{1, 1};  // world units the picture is fitted into, keeping its proportions

    static void describe(TypeInfo<CutOutPreview>& t);

    void onFrame() override;

private:
    Ref<Picture> shown;
};

}  // namespace gz
