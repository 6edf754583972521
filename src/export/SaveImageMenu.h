#pragma once
// Writes the picture a sprite renderer shows as a PNG file into the persistent data directory.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class SaveImageMenu : public Component {
public:
    Ref<SpriteRenderer> imageToSave;
    std::string saveImageName = "image.png";

    static void describe(TypeInfo<SaveImageMenu>& t);

    void saveImage();
};

}  // namespace gz
