/*
 * Answers permission questions through a success or a failure event, for the camera and for media
 * separately. Testing and requesting are independent: a request invokes none of these events, so a
 * caller that wants the outcome has to run the matching HasUser method afterwards.
 */
#include "acquisition/PermissionRequest.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

namespace {

// Without a permission service the answer is false, so the failure event is invoked.
bool granted(const char* name) {
    auto* permissions = Services::current().permissions.get();
    return permissions && permissions->hasPermission(name);
}

void request(const char* name) {
    // Without a permission service the request is silently dropped.
    if (auto* permissions = Services::current().permissions.get()) permissions->requestPermission(name);
}

}  // namespace

void PermissionRequest::describe(TypeInfo<PermissionRequest>& t) {
    t.field("failedCameraPermission", &PermissionRequest::failedCameraPermission)
        .field("successCameraPermission", &PermissionRequest::successCameraPermission)
        .field("failedMediaPermission", &PermissionRequest::failedMediaPermission)
        .field("successMediaPermission", &PermissionRequest::successMediaPermission)
        .method("HasUserCameraPermission", &PermissionRequest::HasUserCameraPermission)
        .method("HasUserMediaPermission", &PermissionRequest::HasUserMediaPermission)
        .method("ShowRequestCameraPermission", &PermissionRequest::ShowRequestCameraPermission)
        .method("ShowRequestMediaPermission", &PermissionRequest::ShowRequestMediaPermission);
}

// Exactly one of the two events is invoked on each call, before the method returns.
void PermissionRequest::HasUserCameraPermission() {
    (granted(kCameraPermission) ? successCameraPermission : failedCameraPermission).invoke();
}

void PermissionRequest::HasUserMediaPermission() {
    (granted(kMediaPermission) ? successMediaPermission : failedMediaPermission).invoke();
}

void PermissionRequest::ShowRequestCameraPermission() { request(kCameraPermission); }

void PermissionRequest::ShowRequestMediaPermission() { request(kMediaPermission); }

}  // namespace gz
