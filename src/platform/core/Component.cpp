/*
 * Turns changes of the effective active state into hooks, using reportedActive_ to remember what
 * was last told.
 */
#include "platform/core/Component.h"


namespace gz {

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || isDestroyed()) return;
    enabled_ = enabled;
    redraw::mark();
    syncActivation();
}

void Component::syncActivation() {
    bool now = isActiveAndEnabled();
    if (now == reportedActive_) return;
    // Stored before the hooks run, so a hook that changes the state again is compared with the new
    // value.
    reportedActive_ = now;
    if (now) {
        if (!started_ && node_ && node_->host_) node_->host_->queueStart(*this);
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
    // onDeactivate may itself have destroyed this component, and then the marking is already done.
    if (isDestroyed()) return;
    markDestroyed();
    node_->noteComponentDestroyed();
}


}  // namespace gz
