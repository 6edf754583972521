#pragma once
// Composites the photo item over the template pixel by pixel, honouring the item's rotation and the
// Multiply mode, and writes the result as "/texture.png" into the application's data directory.
// Overlay and Screen are laid on as Original. The result is opaque wherever the item lies.

#include "cutout/SpecialFilters.h"
#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class SaveProjectAsPng : public Component {
public:
    static constexpr const char* kFileName = "texture.png";

    Ref<SpriteRenderer> backgroundImage;
    Ref<SpriteRenderer> itemImage;
    Ref<SpecialFilters> specialFilters;
    Ref<Sprite> copy;

    static void describe(TypeInfo<SaveProjectAsPng>& t);

    void save();
    static Ref<Picture> rotate(const Picture& source, float angle) { return SpecialFilters::rotate(source, angle); }
    static Color multiply(const Color& first, const Color& second) {
        return {first.r * second.r, first.g * second.g, first.b * second.b, second.a};
    }

private:
    // The template's picture with the item laid on; the caller destroys it.
    Ref<Picture> composite(bool multiplyMode) const;
};

}  // namespace gz
