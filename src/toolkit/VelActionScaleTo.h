#pragma once
// Scales its node from its local scale at the start of the run to `scale`.

#include "toolkit/VelActionBase.h"

namespace gz {

class VelActionScaleTo : public VelActionBase {
public:
    Vec3 scale;  // the target local scale

    static void describe(TypeInfo<VelActionScaleTo>& t);

    void actionPercentProgress(float percent) override;
    void endAction() override;

protected:
    void captureStartValue() override { startScale = transform().localScale(); }

private:
    Vec3 startScale;
};

}  // namespace gz
