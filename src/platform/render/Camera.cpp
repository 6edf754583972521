/*
 * Maps between world units and pixels for an orthographic view, and hands drawing to the current
 * renderer. The conversions share one scale, pixels of height per world unit of visible height,
 * with the camera's position at the centre. Captures and target renders pass this camera to the
 * renderer, while a camera without a target asks for the whole screen frame.
 */
#include "platform/render/Camera.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Renderer.h"

namespace gz {

void Camera::describe(TypeInfo<Camera>& t) {
    t.field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background)
        .field("isMain", &Camera::isMain)
        .field("targetTexture", &Camera::targetTexture)
        .property("layers", &Camera::getLayersField, &Camera::setLayersField);
}

std::vector<int32_t> Camera::getLayersField() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < 32; ++i)
        if ((layerMask >> i) & 1u) out.push_back(i);
    return out;
}

// Numbers outside 0..31 are dropped, which also keeps the shift defined, and duplicates merge: {0,
// 2, 2, 40} gives mask 5. An empty list gives 0, so no layer is selected.
void Camera::setLayersField(std::vector<int32_t> layers) {
    uint32_t mask = 0;
    for (int32_t l : layers)
        if (l >= 0 && l < 32) mask |= 1u << l;
    if (mask == layerMask) return;
    layerMask = mask;
    redraw::mark();
}

// Null without a current engine, and also when the main view is some other kind of viewpoint.
Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? dynamic_cast<Camera*>(e->mainView()) : nullptr;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : engine().screenWidth(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : engine().screenHeight(); }

// With a height of 720 and an orthographic size of 5 the scale is 72, so a point 36 pixels right
// of the centre is half a unit from the camera. Here y grows the same way in both spaces, unlike
// in worldToFrame.
Vec3 Camera::screenToWorld(const Vec2& s) const {
    Vec3 c = transform().position();
    float scale = static_cast<float>(pixelHeight()) / viewHeight();
    return {c.x + (s.x - pixelWidth() * 0.5f) / scale, c.y + (s.y - pixelHeight() * 0.5f) / scale, c.z};
}

Vec2 Camera::worldToScreen(const Vec3& w) const {
    Vec3 c = transform().position();
    float scale = static_cast<float>(pixelHeight()) / viewHeight();
    return {(w.x - c.x) * scale + pixelWidth() * 0.5f, (w.y - c.y) * scale + pixelHeight() * 0.5f};
}

Affine2 Camera::worldToFrame() const { return worldToFrame(pixelWidth(), pixelHeight()); }

Affine2 Camera::worldToFrame(int width, int height) const {
    Vec3 c = transform().position();
    float scale = static_cast<float>(height) / viewHeight();
    // The negative y scale turns the view over for a top-left origin. With scale 72, height 720
    // and the camera at y = 1, world y = 6 lands on row 0.
    return {scale, 0, 0, -scale, width * 0.5f - c.x * scale, height * 0.5f + c.y * scale};
}

Ref<Picture> Camera::capture(int width, int height, uint32_t layers) const {
    Renderer* r = Renderer::current();
    if (!r || width <= 0 || height <= 0) return {};
    return r->capture(engine(), *this, width, height, layers);
}

Ref<Picture> Camera::captureRows(int width, int height, int firstRow, int rowCount) const {
    Renderer* r = Renderer::current();
    if (!r || width <= 0 || height <= 0 || firstRow < 0 || rowCount <= 0 || firstRow + rowCount > height) return {};
    // The full height is passed along with the window, so the scale is that of the whole capture
    // and not of the strip.
    return r->capture(engine(), *this, width, height, layerMask, firstRow, rowCount);
}

void Camera::render() {
    Renderer* r = Renderer::current();
    if (!r) return;
    if (targetTexture) {
        r->renderView(engine(), *this, targetTexture->pixels().data(), targetTexture->width(), targetTexture->height(),
                      layerMask);
    } else {
        r->renderFrame(engine());
        return;  // renderFrame ran the hooks of the main camera
    }
    // The hooks run from a separate list because one of them may add or remove components, which
    // would disturb a loop over the node's own list.
    std::vector<Ref<Component>> comps;
    for (auto& c : node()->components())
        if (c->isActiveAndEnabled()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c) c->onAfterRender();
}

}  // namespace gz
