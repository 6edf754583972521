/*
 * Start-up and a menu pick both go through showTemplate, which loads a picture and swaps the
 * renderer's sprite. A pick is written to the project store after it has been shown; start-up
 * reads the store and writes nothing back. The path in `shown` links the picture to the menu's
 * selected marks.
 */
#include "workspace/TemplateChooser.h"

#include "platform/core/Log.h"
#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "store/SharedManager.h"
#include "toolkit/VelMenuBase.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

void TemplateChooser::describe(TypeInfo<TemplateChooser>& t) {
    t.field("sharedManager", &TemplateChooser::sharedManager)
        .field("templateRenderer", &TemplateChooser::templateRenderer)
        .field("templateMenu", &TemplateChooser::templateMenu)
        .field("defaultTemplate", &TemplateChooser::defaultTemplate)
        .method("chooseTemplate", &TemplateChooser::chooseTemplate)
        .method("markShownEntry", &TemplateChooser::markShownEntry);
}

void TemplateChooser::onStart() {
    std::string path = sharedManager ? sharedManager->getUsgTemplate() : std::string();
    // A stored path that no longer loads falls back to the default just as an empty one does.
    if (path.empty() || !showTemplate(path)) showTemplate(defaultTemplate);
    markShownEntry();
}

void TemplateChooser::markShownEntry() {
    auto* menu = templateMenu ? templateMenu->get<VelMenuBase>() : nullptr;
    if (!menu) return;
    if (auto items = menu->getItems())
        for (VelMenuItem* entry : *items) entry->selected = entry->path == shown;
}

bool TemplateChooser::showTemplate(const std::string& path) {
    if (!templateRenderer || path.empty()) return false;
    std::string error;
    // The cast gives null for a failed load and for an asset that is not a Sprite, so both leave
    // renderer and `shown` untouched.
    auto* sprite = dynamic_cast<Sprite*>(Assets::load(path, typeid(Sprite), error));
    if (!sprite) {
        Log::tagged("TemplateChooser", "Couldn't load template " + path + ": " + error);
        return false;
    }
    templateRenderer->setSprite(sprite);
    shown = path;
    return true;
}

void TemplateChooser::chooseTemplate(VelMenuItem* entry) {
    if (!entry || !showTemplate(entry->path)) return;
    if (sharedManager) sharedManager->setUsgTemplate(shown);
}

}  // namespace gz
