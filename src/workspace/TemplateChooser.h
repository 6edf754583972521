#pragma once
// Puts the project's ultrasound template under the composition. Template menu entries carry the
// template picture's asset path; the choice goes into the project store, so coming back to the
// workspace (and saving) shows the same template until the project is reset.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;
class SharedManager;
class VelMenuItem;

class TemplateChooser : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<SpriteRenderer> templateRenderer;
    Ref<Node> templateMenu;  // its entries' `path` name the template pictures
    std::string defaultTemplate = "templates/usg_classic.png";

    static void describe(TypeInfo<TemplateChooser>& t);

    void onStart() override;

    // Shows and remembers the template of the entry (its `path`).
    void chooseTemplate(VelMenuItem* entry);
    // False (logged) when the picture cannot be loaded; the shown template stays.
    bool showTemplate(const std::string& path);
    const std::string& shownTemplate() const { return shown; }
    // Marks the menu entry of the shown template (the menu may have been closed until now).
    void markShownEntry();

private:
    std::string shown;
};

}  // namespace gz
