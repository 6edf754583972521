#include "platform/core/Component.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace gz {

Engine& Component::engine() const { return *Engine::current(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || isDestroyed()) return;
    enabled_ = enabled;
    redraw::mark();
    syncActivation();
}

void Component::syncActivation() {
    bool now = isActiveAndEnabled();
    if (now == reportedActive_) return;
    reportedActive_ = now;
    if (now) {
        if (!started_) Engine::current()->queueStart(this);
        onActivate();
    } else {
        onDeactivate();
    }
}

void Component::syncActivationForDestroy() {
    if (!reportedActive_) return;
    reportedActive_ = false;
    onDeactivate();
}

void Component::runStart() {
    if (started_ || !isActiveAndEnabled()) return;
    started_ = true;
    onStart();
}

void Component::destroy() {
    if (isDestroyed() || !node_) return;
    syncActivationForDestroy();
    if (isDestroyed()) return;
    markDestroyed();
    node_->noteComponentDestroyed();
}

const TypeDesc* Component::type() const { return TypeRegistry::global().find(typeid(*this)); }

const char* Component::typeName() const {
    const TypeDesc* t = type();
    return t ? t->name.c_str() : "Component";
}

}  // namespace gz
