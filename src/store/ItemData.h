#pragma once
// Saved states of the composition's items. Items write a fresh record each time they save and
// restore their node from it; the records carry no behaviour. They are shared by reference: a
// caller that fills in a record after handing it to the store changes what the store holds.
//
// A rotation of all zeros, as the constructors leave it, means no rotation when applied to a node.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Font.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"

namespace gz {

struct TextItemData {
    std::string name;  // also its key in the store: "TextItem" + a number
    Vec3 position{0, 0, 0};
    Quat rotation{0, 0, 0, 0};
    Vec3 scale{0, 0, 0};
    Vec2 size{0, 0};
    std::string text;
    std::string currentFont;
    std::string currentColor;
    Color color = Color::white();  // written with alpha 1: opacity is kept apart
    Ref<Font> font;
    float buttonScaleAndRotateTotalRotation = 0;
    float opacity = 1;
    Vec3 rotateScaleButtonScale{1, 1, 1};
    Vec3 closeButtonScale{1, 1, 1};
};

struct StickerItemData {
    std::string name;  // also its key in the store: "StickerItem" + the sticker counter
    std::string textureName;
    Vec3 position{0, 0, 0};
    Quat rotation{0, 0, 0, 0};
    Vec3 scale{0, 0, 0};
    float opacity = 1;
    Ref<Sprite> sprite;
    Ref<Picture> texture;
    bool changeColorEnable = false;
    Color color{0, 0, 0, 0};
    std::string currentColor;
    float buttonScaleAndRotateTotalRotation = 0;
    Vec3 rotateButtonPosition{0, 0, 0};
    Quat ratateScaleButtonRotation{0, 0, 0, 0};
    bool isSetStartScale = false;
    Vec3 rotateScaleButtonScale{1, 1, 1};
    Vec3 flipButtonScale{1, 1, 1};
    Vec3 duplicateButtonScale{1, 1, 1};
    Vec3 closeButtonScale{1, 1, 1};
    bool flipped = false;
};

struct UsgItemData {
    Vec3 position{0, 0, 0};
    Quat rotation{0, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    float opacity = 1;
    float buttonScaleAndRotateTotalRotation = 0;
    Vec3 rotateButtonPosition{0, 0, 0};
    Quat ratateScaleButtonRotation{0, 0, 0, 0};
    Vec3 rotateScaleButtonScale{1, 1, 1};
    std::string filter;
    bool isSetStartScale = false;
    Vec3 closeButtonPositon{0, 0, 0};
    Vec3 closeButtonScale{1, 1, 1};
    // The photo's tint (alpha unused: opacity is kept apart) and the id of its colour entry.
    Color color = Color::white();
    std::string currentColor;
};

// Where the framing screen left the photo: the frame gives the same crop when the user comes back.
struct FramingState {
    bool kept = false;
    Vec3 photoPosition{0, 0, 0};
    Vec3 photoScale{1, 1, 1};
    int32_t adjustType = -1;  // the ratio; -1: the screen's own
};

// The rectangle last cut out of the capture, as shares of the photo (CropPolygon::cut's values), and
// which capture it was cut from, so the eraser's work survives a look back at the cut-out screen.
struct CutState {
    bool kept = false;
    float sx = 0, sy = 0, ox = 0, oy = 0;
    uint64_t captureVersion = 0;
};

using TextItemRecord = std::shared_ptr<TextItemData>;
using StickerItemRecord = std::shared_ptr<StickerItemData>;
using UsgItemRecord = std::shared_ptr<UsgItemData>;

}  // namespace gz
