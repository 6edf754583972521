/*
 * Fills a message template, shows it on a panel and hides the panel again through a timed routine.
 * show and hide share timer_, the id of the pending hide, or 0 when none is due.
 */
#include "export/Toast.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "store/LanguageManager.h"

namespace gz {

void Toast::describe(TypeInfo<Toast>& t) {
    t.field("panel", &Toast::panel)
        .field("label", &Toast::label)
        .field("polishText", &Toast::polishText)
        .field("englishText", &Toast::englishText)
        .field("duration", &Toast::duration)
        .method("show", &Toast::show)
        .method("hide", &Toast::hide);
}

void Toast::onCreate() {
    if (panel) panel->setActive(false);
}

std::string Toast::message(const std::string& detail) const {
    std::string text = LanguageManager::globalPolish ? polishText : englishText;
    // Only the first "{}" is replaced; a template without it is shown unchanged.
    if (size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, detail);
    return text;
}

void Toast::show(std::string detail) {
    if (!panel) return;
    if (label) label->setText(message(detail));
    panel->setActive(true);
    // Left running, the earlier call's timer would hide the new message too soon.
    if (timer_) engine().routines().stop(timer_);
    Ref<Toast> self(this);
    timer_ = engine().routines().wait(this, duration, [self] {
        if (self) self->hide();
    });
}

void Toast::hide() {
    // A direct call can come before the timer fires; left pending, it could cut short the next
    // message.
    if (timer_) engine().routines().stop(timer_);
    timer_ = 0;
    if (panel) panel->setActive(false);
}

}  // namespace gz
