/*
 * Asks the input state every frame whether back is down and, if so, fires the wired event, then
 * logs it.
 */
#include "store/SystemBackButton.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void SystemBackButton::describe(TypeInfo<SystemBackButton>& t) { t.field("activete", &SystemBackButton::activete); }

void SystemBackButton::onFrame() {
    if (!engine().input().backDown()) return;
    activete.invoke();
    Log::line("escape");
}

}  // namespace gz
