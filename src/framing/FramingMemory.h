#pragma once
// What the framing screen remembers: where the photo sat under the frame (position, scale) and the
// ratio. The state goes into the store just before each crop and comes back when the screen shows
// the same photo again, so the same frame gives the same crop. Every gesture that changed it (a
// drag, a pinch, the zoom slider, a ratio) is one undo step, taken when the fingers are lifted.

#include "framing/AdjustFrame.h"
#include "platform/core/Component.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuBase.h"

namespace gz {

template <class T>
class TypeInfo;

class FramingMemory : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<AdjustFrame> adjustFrame;
    Ref<VelMenuBase> ratioMenu;  // shows the ratio a restore or an undo brings back

    static void describe(TypeInfo<FramingMemory>& t);

    void onFrame() override;

    // Into the store, for the next visit (wired before the crop goes on).
    void remember();
    // Back from the store when the photo shown is the one it was remembered for (wired after the
    // photo was fitted to the screen).
    void restore();
    // Whether restore() brought a remembered frame back on this visit.
    bool restored() const { return restored_; }

private:
    struct State {
        Vec3 position, scale;
        AdjustType ratio = AdjustType::a1t1;
        bool operator==(const State&) const = default;
    };
    State current() const;
    void apply(const State& s);
    bool settled_ = false, restored_ = false;
    State committed_;
};

}  // namespace gz
