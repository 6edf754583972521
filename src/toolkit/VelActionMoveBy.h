#pragma once
// Moves its node by `position` over the duration, from where it stood when the run started.

#include "toolkit/VelActionBase.h"

namespace gz {

class VelActionMoveBy : public VelActionBase {
public:
    bool isLocalPosition = false;
    Vec3 position;  // the offset

    static void describe(TypeInfo<VelActionMoveBy>& t);

    void actionPercentProgress(float percent) override;
    void endAction() override;

protected:
    void captureStartValue() override;

private:
    void place(const Vec3& p);
    Vec3 startPosition;
};

}  // namespace gz
