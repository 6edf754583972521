/*
 * Turns the store's state into what the main menu offers. At start it asks the Manager, reached
 * through sharedManager, whether a project exists, sets the continue button to match and scales
 * the saved picture to a fixed size. Both choices end by running a scene on sharedManager, and the
 * bound names let scene events call them.
 */
#include "store/ProjectMenu.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace gz {

void ProjectMenu::describe(TypeInfo<ProjectMenu>& t) {
    t.field("sharedManager", &ProjectMenu::sharedManager)
        .field("continueButton", &ProjectMenu::continueButton)
        .field("preview", &ProjectMenu::preview)
        .field("previewSize", &ProjectMenu::previewSize)
        .field("newProjectScene", &ProjectMenu::newProjectScene)
        .field("askNewProject", &ProjectMenu::askNewProject)
        .method("continueProject", &ProjectMenu::continueProject)
        .method("newProject", &ProjectMenu::newProject)
        .method("startNewProject", &ProjectMenu::startNewProject);
}

void ProjectMenu::onStart() {
    Manager* m = store();
    const bool has = m && m->hasProject();
    if (continueButton) continueButton->setActive(has);
    if (has) showPreview();
}

void ProjectMenu::showPreview() {
    Manager* m = store();
    if (!preview || !m) return;
    Ref<Picture> picture = m->previewPicture();
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    preview->setSprite(Sprite::whole(picture));
    // Sprites made here have 100 pixels per unit.
    const float longer = static_cast<float>(std::max(picture->width(), picture->height())) / 100.0f;
    // A 400 by 200 picture is 4 units long, so a previewSize of 0.62 gives k = 0.155 and a preview
    // of 0.62 by 0.31. The size check above keeps the divisor above zero.
    const float k = previewSize / longer;
    const Vec3 scale = preview->transform().localScale();
    preview->transform().setLocalScale({k, k, scale.z});
}

void ProjectMenu::continueProject() {
    Manager* m = store();
    if (!m || !sharedManager) return;
    sharedManager->runScene(m->resumeScene.empty() ? newProjectScene : m->resumeScene);
}

void ProjectMenu::newProject() {
    Manager* m = store();
    if (m && m->hasProject()) {
        askNewProject.invoke();
        return;
    }
    startNewProject();
}

void ProjectMenu::startNewProject() {
    Manager* m = store();
    if (!m || !sharedManager) return;
    // Emptied before the scene is run, so the first screen does not start on the old project's
    // data.
    m->startNewProject();
    sharedManager->runScene(newProjectScene);
}

}  // namespace gz
