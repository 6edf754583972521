#pragma once
// The aspect-ratio frame over the photo on the framing screen. Every frame it draws its outline for
// the chosen ratio, keeps the photo covering the frame (the photo can never be pinched smaller than
// the frame in its tighter direction) and clamps the photo so no gap opens inside the frame,
// re-anchoring a running drag. Confirming copies the part of the photo inside the frame into a new
// picture and hands it on through `cropCompleteEvent`; the photo itself stays as it is.
//
// The frame rectangle is centred on `framePosition` with half extents s·ax and s·ay, where
// s = frameSize.x and (ax, ay) is the ratio's `adjust`: its longer side is always 2·s.

#include <string>
#include <vector>

#include "framing/AdjustTexture2DEvent.h"
#include "platform/core/Component.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;
class TypeRegistry;
class Drag;
class SquareAlpha;
class VelMenuItem;

enum class AdjustType : int32_t {
    a16t9 = 0,
    a3t2 = 1,
    a4t3 = 2,
    a5t4 = 3,
    a1t1 = 4,
    a4t5 = 5,
    a3t4 = 6,
    a2t3 = 7,
    a9t16 = 8,
};

struct AdjustRatio {
    AdjustType type;
    const char* id;  // the ratio menu's entries are named by these
    Vec2 adjust;
};
// The nine ratios in menu order.
const std::vector<AdjustRatio>& adjustRatios();
// None for a number outside the nine.
const AdjustRatio* findAdjustRatio(AdjustType type);

class AdjustFrame : public Component {
public:
    Color lineColor = Color::white();
    Ref<Drag> drag;
    Ref<SquareAlpha> squareAlpha;
    Ref<SpriteRenderer> adjustImage;
    AdjustType adjustType = AdjustType::a1t1;
    Vec2 adjust{1, 1};
    std::vector<Vec3> positions = std::vector<Vec3>(5);
    Vec3 framePosition;
    Vec2 frameSize{3.6f, 6.4f};  // x is the base half size; y only places the overlay
    AdjustTexture2DEvent cropCompleteEvent;

    static void describe(TypeInfo<AdjustFrame>& t);
    static void registerEnums(TypeRegistry& registry);

    void onStart() override;
    void onFrame() override;

    // --- ratio (takes effect in the next frame's update) ---
    // By the menu entry's node name.
    void setSelectedAdjustByObject(VelMenuItem* entry);
    // An id not among the nine leaves the ratio as it was.
    void setSelectedById(std::string id);
    void doAdjust16To9() { adjustType = AdjustType::a16t9; }
    void doAdjust3To2() { adjustType = AdjustType::a3t2; }
    void doAdjust4To3() { adjustType = AdjustType::a4t3; }
    void doAdjust5To4() { adjustType = AdjustType::a5t4; }
    void doAdjust1To1() { adjustType = AdjustType::a1t1; }
    void doAdjust4To5() { adjustType = AdjustType::a4t5; }
    void doAdjust3To4() { adjustType = AdjustType::a3t4; }
    void doAdjust2To3() { adjustType = AdjustType::a2t3; }
    void doAdjust9To16() { adjustType = AdjustType::a9t16; }
    Vec2 getAdjust() const { return adjust; }
    AdjustType getAdjustType() const { return adjustType; }

    // The confirm button's operation.
    void cropAndSetToDestination();

    LineRenderer* getOutline() const { return outline.get(); }

private:
    void updateLine();
    void resizeImage();
    void dragFix();

    Ref<LineRenderer> outline;
};

}  // namespace gz
