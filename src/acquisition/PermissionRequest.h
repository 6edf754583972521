#pragma once
// Tests and requests the run-time permissions the camera and the gallery need, answering through
// events; the capture and pick operations themselves only log the permission state.

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"

namespace gz {

template <class T>
class TypeInfo;

class PermissionRequest : public Component {
public:
    static constexpr const char* kCameraPermission = "android.permission.CAMERA";
    static constexpr const char* kMediaPermission = "android.permission.READ_EXTERNAL_STORAGE";

    BoundEvent failedCameraPermission;
    BoundEvent successCameraPermission;
    BoundEvent failedMediaPermission;
    BoundEvent successMediaPermission;

    static void describe(TypeInfo<PermissionRequest>& t);

    void HasUserCameraPermission();
    void HasUserMediaPermission();
    // Shows the platform's request; the answer is not awaited.
    void ShowRequestCameraPermission();
    void ShowRequestMediaPermission();
};

}  // namespace gz
