#pragma once
// The main menu's project choices. With a project in the store it shows `continueButton`, whose
// `preview` shows a small picture of the project, and "New project" asks first (`askNewProject`)
// before throwing the project away; without one, "New project" starts at once.

#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "platform/render/SpriteRenderer.h"
#include "store/SharedManager.h"

namespace gz {

template <class T>
class TypeInfo;

class ProjectMenu : public Component {
public:
    Ref<SharedManager> sharedManager;
    Ref<Node> continueButton;
    Ref<SpriteRenderer> preview;
    float previewSize = 0.62f;  // world units of the preview's longer side
    std::string newProjectScene;
    BoundEvent askNewProject;

    static void describe(TypeInfo<ProjectMenu>& t);

    void onStart() override;

    // Back to the working screen the user left; with none remembered, the new project's first one.
    void continueProject();
    // Asks when there is something to lose, else starts a new project.
    void newProject();
    // Starts clean (the pop-up's yes): every slot, mask and item emptied, then the first screen.
    void startNewProject();

private:
    Manager* store() const { return sharedManager ? sharedManager->manager.get() : nullptr; }
    void showPreview();
};

}  // namespace gz
