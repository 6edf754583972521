#pragma once
// Blends the photo on `image` over what lies beneath it by switching the renderer's shader among the
// blend modes (the four separable ones and Scan, the template's own look), remembers the mode for the software writers, and can replace the photo by a copy
// turned through any angle.
//
// The turned copy is a square 1.5 times the larger side, so no corner is cut. Source pixels are
// mapped forward one by one; the single-pixel gaps that forward mapping leaves are filled from the
// left neighbour, and everything no source pixel reached ends fully transparent. Which destination
// pixels were reached is tracked apart from their colours, so opaque black photo pixels survive.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Picture.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;

class SpecialFilters : public Component {
public:
    enum class FilterType : int32_t { Original = 0, Multiply = 1, Overlay = 2, Screen = 3, Scan = 4 };

    Ref<SpriteRenderer> image;
    float currentRotate = 0;
    float oldRotate = 0;
    FilterType filterType = FilterType::Original;

    static void describe(TypeInfo<SpecialFilters>& t);
    static void registerEnums(TypeRegistry& registry);

    // Exact, case-sensitive: "Normal", "Multiply", "Overlay", "Screen", "Scan"; any other name does nothing.
    void setActiveFilterByObjectName(Node* node);
    void makeOriginal();
    void makeMultiply();
    void makeOverlay();
    void makeScreen();
    void makeScan();
    FilterType getFilterType() const { return filterType; }

    // A new square picture of trunc(1.5 * max(w, h)) pixels a side; a positive angle turns
    // counter-clockwise. The source is left as it is.
    static Ref<Picture> rotate(const Picture& source, float angle);

    static Vec2 position(const Vec2& center, float distance, float rotation);
    static bool compareColors(const Color& one, const Color& two);

    void onFrame() override;

private:
    void setFilter(FilterType type, const char* shader);
    // The picture shown before the first turn, or put on `image` since: every later angle turns
    // this one, so repeated changes neither compound the enlargement nor the resampling.
    Ref<Picture> unturned;
    // The id of the turn this component put on `image` last (an id, so the turn is not kept alive
    // once something else replaces it); any other picture found there replaces `unturned`.
    uint64_t lastTurnedId = 0;
};

}  // namespace gz
