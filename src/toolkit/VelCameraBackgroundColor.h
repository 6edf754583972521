#pragma once
// Sets the main camera's background colour: when activated (if `setOnEnable`) and whenever `color`
// changes.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gz {

template <class T>
class TypeInfo;

class VelCameraBackgroundColor : public Component {
public:
    Color color = Color::clear();
    bool setOnEnable = true;

    static void describe(TypeInfo<VelCameraBackgroundColor>& t);

    void onActivate() override;
    void onFrame() override;

private:
    Color previousColor = Color::clear();
};

}  // namespace gz
