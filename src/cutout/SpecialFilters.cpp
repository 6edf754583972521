#include "cutout/SpecialFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace gz {

void SpecialFilters::describe(TypeInfo<SpecialFilters>& t) {
    t.field("image", &SpecialFilters::image)
        .field("currentRotate", &SpecialFilters::currentRotate)
        .field("oldRotate", &SpecialFilters::oldRotate)
        .field("filterType", &SpecialFilters::filterType)
        .method("setActiveFilterByObjectName", &SpecialFilters::setActiveFilterByObjectName)
        .method("makeOriginal", &SpecialFilters::makeOriginal)
        .method("makeMultiply", &SpecialFilters::makeMultiply)
        .method("makeOverlay", &SpecialFilters::makeOverlay)
        .method("makeScreen", &SpecialFilters::makeScreen)
        .method("makeScan", &SpecialFilters::makeScan);
}

void SpecialFilters::registerEnums(TypeRegistry& registry) {
    registry.addEnum<FilterType>({{"Original", 0}, {"Multiply", 1}, {"Overlay", 2}, {"Screen", 3}, {"Scan", 4}});
}

void SpecialFilters::setActiveFilterByObjectName(Node* node) {
    if (!node) return;
    const std::string& n = node->name;
    if (n == "Normal")
        makeOriginal();
    else if (n == "Multiply")
        makeMultiply();
    else if (n == "Overlay")
        makeOverlay();
    else if (n == "Screen")
        makeScreen();
    else if (n == "Scan")
        makeScan();
}

void SpecialFilters::setFilter(FilterType type, const char* shader) {
    filterType = type;
    if (!image) return;
    image->setShader(shader);
}

void SpecialFilters::makeOriginal() { setFilter(FilterType::Original, Material::kPlainShader); }
void SpecialFilters::makeMultiply() { setFilter(FilterType::Multiply, "Custom/Multiply"); }
void SpecialFilters::makeOverlay() { setFilter(FilterType::Overlay, "Custom/Overlay"); }
void SpecialFilters::makeScreen() { setFilter(FilterType::Screen, "Custom/Screen"); }
void SpecialFilters::makeScan() { setFilter(FilterType::Scan, "Custom/Scan"); }

Vec2 SpecialFilters::position(const Vec2& center, float distance, float rotation) {
    const float r = rotation * 0.017453292f;
    return {center.x + std::cos(r) * distance, center.y + std::sin(r) * distance};
}

bool SpecialFilters::compareColors(const Color& one, const Color& two) {
    return one.r == two.r && one.g == two.g && one.b == two.b && one.a == two.a;
}

Ref<Picture> SpecialFilters::rotate(const Picture& source, float angle) {
    const int w = source.width(), h = source.height();
    const int side = static_cast<int>(std::max(static_cast<float>(w), static_cast<float>(h)) * 1.5f);
    Ref<Picture> out = Picture::create(side, side, PixelFormat::RGBA8, false);
    out->filter = FilterMode::Trilinear;
    out->wrap = WrapMode::Repeat;
    if (side <= 0) return out;

    const std::vector<Color32> src = source.getPixels32();
    // Written straight into the picture's RGBA store; unwritten pixels end transparent (0, 0, 0, 0),
    // which is what the picture starts as.
    auto* dst = reinterpret_cast<Color32*>(out->rawMutable().data());
    const size_t count = static_cast<size_t>(side) * side;
    std::vector<uint8_t> written(count, 0);

    const double dx0 = static_cast<double>(side / 2), dy0 = static_cast<double>(side / 2);
    const double sx = static_cast<double>(w / 2), sy = static_cast<double>(h / 2);
    // Polar form (distance and angle from the source centre, turned by `angle`) written as the
    // rotation it is: the same mapping with one sine and cosine per picture instead of per pixel.
    const double rad = static_cast<double>(angle) * 0.017453292519943295;
    const double c = std::cos(rad), sn = std::sin(rad);
    for (int i = 0; i < h; ++i) {
        const double dy = i - sy;
        // Offset by `side` so truncation floors for every in-range value.
        double x = dx0 + c * -sx - sn * dy + side;
        double y = dy0 + sn * -sx + c * dy + side;
        const Color32* row = src.data() + static_cast<size_t>(i) * w;
        for (int j = 0; j < w; ++j, x += c, y += sn) {
            const int ix = static_cast<int>(x) - side, iy = static_cast<int>(y) - side;
            if (static_cast<unsigned>(ix) >= static_cast<unsigned>(side) ||
                static_cast<unsigned>(iy) >= static_cast<unsigned>(side))
                continue;
            const size_t k = static_cast<size_t>(iy) * side + ix;
            dst[k] = row[j];
            written[k] = 1;
        }
    }

    // Gaps of one pixel surrounded by written pixels take the left neighbour; neighbours beyond the
    // edge wrap around, and pixels filled earlier in the pass count as written.
    const int last = side - 1;
    for (int i = 0; i < side; ++i) {
        const size_t rowStart = static_cast<size_t>(i) * side;
        const size_t up = static_cast<size_t>(i == last ? 0 : i + 1) * side;
        const size_t down = static_cast<size_t>(i == 0 ? last : i - 1) * side;
        for (int j = 0; j < side; ++j) {
            const size_t k = rowStart + j;
            if (written[k]) continue;
            const size_t left = rowStart + (j == 0 ? last : j - 1);
            const size_t right = rowStart + (j == last ? 0 : j + 1);
            if (!written[left] || !written[right] || !written[up + j] || !written[down + j]) continue;
            dst[k] = dst[left];
            written[k] = 1;
        }
    }

    out->apply();
    return out;
}

void SpecialFilters::onFrame() {
    if (currentRotate == oldRotate) return;
    oldRotate = currentRotate;
    Log::line("rot");
    if (!image || !image->sprite || !image->sprite->picture()) return;

    Ref<Picture> previous = image->sprite->picture();
    // A picture that is neither the kept original nor our last turn was put there by someone else:
    // it is the new original.
    if (!unturned || (previous != unturned && previous->id() != lastTurnedId)) unturned = previous;
    Ref<Picture> turned = rotate(*unturned, currentRotate);
    image->sprite->destroy();
    image->setSprite(Sprite::whole(turned));
    if (previous != unturned) previous->destroy();
    lastTurnedId = turned->id();
    Resources::sweep();
}

}  // namespace gz
