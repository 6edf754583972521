#include "platform/render/Camera.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Renderer.h"

namespace gz {

void Camera::describe(TypeInfo<Camera>& t) {
    t.field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background)
        .field("isMain", &Camera::isMain)
        .field("targetTexture", &Camera::targetTexture);
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? dynamic_cast<Camera*>(e->mainView()) : nullptr;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : engine().screenWidth(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : engine().screenHeight(); }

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

Affine2 Camera::worldToFrame() const {
    Vec3 c = transform().position();
    float scale = static_cast<float>(pixelHeight()) / viewHeight();
    return {scale, 0, 0, -scale, pixelWidth() * 0.5f - c.x * scale, pixelHeight() * 0.5f + c.y * scale};
}

void Camera::render() {
    Renderer* r = Renderer::current();
    if (!r) return;
    if (targetTexture) {
        r->renderView(engine(), *this, targetTexture->pixels().data(), targetTexture->width(), targetTexture->height());
    } else {
        r->renderFrame(engine());
        return;  // renderFrame ran the hooks of the main camera
    }
    std::vector<Ref<Component>> comps;
    for (auto& c : node()->components())
        if (c->isActiveAndEnabled()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c) c->onAfterRender();
}

}  // namespace gz
