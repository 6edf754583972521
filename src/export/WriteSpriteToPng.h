#pragma once
// Writes its node's sprite picture, turned by `rotate` degrees, as "/texture.png" into the
// application's data directory when it starts.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class WriteSpriteToPng : public Component {
public:
    static constexpr const char* kFileName = "texture.png";

    float rotate = 70;
    // Scene data may still set the colour that once marked empty pixels; the turn now tracks which
    // pixels it reached apart from their colours, so pixels of this colour survive and it decides
    // nothing.
    Color backgroundColor{0, 0, 0, 1};

    static void describe(TypeInfo<WriteSpriteToPng>& t);

    void onStart() override;
    void onAfterRender() override;
};

}  // namespace gz
