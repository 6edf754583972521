/*
 * Switches agree by polling: each compares the static value with the one it last applied itself.
 */
#include "store/LanguageManager.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

bool LanguageManager::globalPolish = false;

void LanguageManager::describe(TypeInfo<LanguageManager>& t) {
    t.field("polish", &LanguageManager::polish)
        .field("previousPolish", &LanguageManager::previousPolish)
        .field("polishObjectGroup", &LanguageManager::polishObjectGroup)
        .field("elseObjectGroup", &LanguageManager::elseObjectGroup)
        .method("changeLanguage", &LanguageManager::changeLanguage);
}

void LanguageManager::onActivate() {
    polish = Services::current().app->isPolish();
    // Needed before synchronise(), which returns early when nothing differs: with all three values
    // false, the groups would otherwise keep the scene's own state.
    changeLanguage();
    synchronise();
}

void LanguageManager::changeLanguage() {
    if (polishObjectGroup) polishObjectGroup->setActive(polish);
    if (elseObjectGroup) elseObjectGroup->setActive(!polish);
}

void LanguageManager::synchronise() {
    // Example: polish is true, the other two false. The value stays true and is published; a
    // second switch with previousPolish false then sees the difference and adopts it.
    bool value = polish;
    // The app-wide value moved away from what this switch applied: another switch changed it.
    if (globalPolish != previousPolish) {
        value = globalPolish;
        polish = value;
    }
    if (value == previousPolish) return;
    previousPolish = value;
    globalPolish = value;
    changeLanguage();
}

}  // namespace gz
