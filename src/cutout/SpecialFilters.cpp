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
        .method("makeScreen", &SpecialFilters::makeScreen);
}

void SpecialFilters::registerEnums(TypeRegistry& registry) {
    registry.addEnum<FilterType>({{"Original", 0}, {"Multiply", 1}, {"Overlay", 2}, {"Screen", 3}});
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
    std::vector<Color32> dst(static_cast<size_t>(side) * side, Color32{0, 0, 0, 255});
    std::vector<uint8_t> written(dst.size(), 0);

    const Vec2 d{static_cast<float>(side / 2), static_cast<float>(side / 2)};
    const Vec2 s{static_cast<float>(w / 2), static_cast<float>(h / 2)};
    // Polar form (distance and angle from the source centre, turned by `angle`) written as the
    // rotation it is: the same mapping with one sine and cosine per picture instead of per pixel.
    const double rad = static_cast<double>(angle) * 0.017453292519943295;
    const double c = std::cos(rad), sn = std::sin(rad);
    for (int i = 0; i < h; ++i) {
        const double dy = i - s.y;
        for (int j = 0; j < w; ++j) {
            const double dx = j - s.x;
            const int x = static_cast<int>(std::floor(d.x + c * dx - sn * dy));
            const int y = static_cast<int>(std::floor(d.y + sn * dx + c * dy));
            if (x < 0 || y < 0 || x >= side || y >= side) continue;
            const size_t k = static_cast<size_t>(y) * side + x;
            dst[k] = src[static_cast<size_t>(i) * w + j];
            written[k] = 1;
        }
    }

    // Gaps of one pixel surrounded by written pixels take the left neighbour; neighbours beyond the
    // edge wrap around, and pixels filled earlier in the pass count as written.
    auto at = [side](int x, int y) {
        x = (x % side + side) % side;
        y = (y % side + side) % side;
        return static_cast<size_t>(y) * side + x;
    };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const size_t k = static_cast<size_t>(i) * side + j;
            if (written[k]) continue;
            const size_t left = at(j - 1, i);
            if (!written[left] || !written[at(j + 1, i)] || !written[at(j, i + 1)] || !written[at(j, i - 1)])
                continue;
            dst[k] = dst[left];
            written[k] = 1;
        }
    }
    for (size_t k = 0; k < dst.size(); ++k)
        if (!written[k]) dst[k] = Color32{0, 0, 0, 0};

    out->setPixels32(dst);
    out->apply();
    return out;
}

void SpecialFilters::onFrame() {
    if (currentRotate == oldRotate) return;
    oldRotate = currentRotate;
    Log::line("rot");
    if (!image || !image->sprite || !image->sprite->picture()) return;

    if (!unturned) unturned = image->sprite->picture();
    Ref<Picture> previous = image->sprite->picture();
    Ref<Picture> turned = rotate(*unturned, currentRotate);
    image->sprite->destroy();
    image->sprite = Sprite::whole(turned);
    if (previous != unturned) previous->destroy();
    Resources::sweep();
}

}  // namespace gz
