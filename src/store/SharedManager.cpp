/*
 * Passes each scene's calls on to the one app-wide store, testing `manager` on every path so that
 * a scene without a store still runs. The state read and changed here lives in the store and so
 * outlasts the scene that carries the facade. Two places do more than forward: onStart hands over
 * the scene's hint nodes and settles the undo scope and the scene to resume, and the switches by
 * name or to the remembered scene fire an event before the store is asked to move. Lists are
 * returned by reference, which is why a missing store needs a lasting empty map to point to.
 */
#include "store/SharedManager.h"

#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

// The strings are the names scene data and bound calls use, so they have to stay in step with the
// scenes. Getters and the setters that take item records are not bound; C++ callers reach those
// directly. addStickerItem has two overloads, so the cast picks the one taking a VelMenuItem;
// without it the address would be ambiguous.
void SharedManager::describe(TypeInfo<SharedManager>& t) {
    t.field("manager", &SharedManager::manager)
        .field("beforeChangeSceneEvent", &SharedManager::beforeChangeSceneEvent)
        .field("popUpRubber", &SharedManager::popUpRubber)
        .field("popUpFrame", &SharedManager::popUpFrame)
        .field("popUpAdjust", &SharedManager::popUpAdjust)
        .field("popUpAddObject", &SharedManager::popUpAddObject)
        .field("resumable", &SharedManager::resumable)
        .field("undoScope", &SharedManager::undoScope)
        .method("undo", &SharedManager::undo)
        .method("redo", &SharedManager::redo)
        .method("setCameraCaptureTexture", &SharedManager::setCameraCaptureTexture)
        .method("setFramedCapture", &SharedManager::setFramedCapture)
        .method("clearCameraCaptureTexture", &SharedManager::clearCameraCaptureTexture)
        .method("setCroppedAdjustTexture", &SharedManager::setCroppedAdjustTexture)
        .method("setUsgImageTexture", &SharedManager::setUsgImageTexture)
        .method("setBasePixels", &SharedManager::setBasePixels)
        .method("setShadowMaskPixels", &SharedManager::setShadowMaskPixels)
        .method("clearShadowMaskPixels", &SharedManager::clearShadowMaskPixels)
        .method("removeTextItem", &SharedManager::removeTextItem)
        .method("addStickerItem",
                static_cast<StickerItemRecord (SharedManager::*)(VelMenuItem*)>(&SharedManager::addStickerItem))
        .method("removeStickerItem", &SharedManager::removeStickerItem)
        .method("removeUsgItemData", &SharedManager::removeUsgItemData)
        .method("setUsgItemDataStartScale", &SharedManager::setUsgItemDataStartScale)
        .method("clearDataForNewProject", &SharedManager::clearDataForNewProject)
        .method("load", &SharedManager::load)
        .method("save", &SharedManager::save)
        .method("setWelcomeComplete", &SharedManager::setWelcomeComplete)
        .method("setWelcome2Complete", &SharedManager::setWelcome2Complete)
        .method("runScene", &SharedManager::runScene)
        .method("runPreviousScene", &SharedManager::runPreviousScene)
        .method("setRememberScene", &SharedManager::setRememberScene)
        .method("rememberScene", &SharedManager::rememberScene)
        .method("runRememberedScene", &SharedManager::runRememberedScene);
}

// Order matters here: hints first, then the start routine, then the undo scope and the resume
// point. With no store the whole step is skipped.
void SharedManager::onStart() {
    if (!manager) return;
    // Empty references go in too: the previous scene's hints must not be shown from here.
    manager->popUpRubber = popUpRubber;
    manager->popUpFrame = popUpFrame;
    manager->popUpAdjust = popUpAdjust;
    manager->popUpAddObject = popUpAddObject;
    // Comes after the four assignments, so the routine works with this scene's hints and not those
    // of the scene before.
    manager->runStartRoutine();
    // A scope of "a" in the history and "b" here clears the steps and stores "b"; the next scene
    // with "b" keeps them. An empty undoScope touches neither, so going from "b" through such a
    // scene and back to "b" keeps the history.
    if (!undoScope.empty() && manager->history.scope != undoScope) {
        manager->history.clear();
        // clear() leaves the scope as it was, so it is set here; without this line each later
        // start in the same scope would clear the history again.
        manager->history.scope = undoScope;
    }
    // The comparison keeps a restart of the same scene from marking the project as changed and so
    // causing another save.
    if (resumable && manager->resumeScene != manager->activeScene) {
        manager->resumeScene = manager->activeScene;
        // resumeScene is written directly, so the change has to be announced here for the new
        // resume point to be saved.
        manager->project.changed();
    }
}

void SharedManager::undo() {
    if (manager) manager->undo();
}
void SharedManager::redo() {
    if (manager) manager->redo();
}

void SharedManager::onQuit() {
    if (manager) manager->quit();
}

// --- pictures ---

void SharedManager::setCameraCaptureTexture(Ref<Picture> picture) {
    // Taken by value and moved on, so the facade adds no extra copy of the reference; `picture`
    // must not be used after this line. The other setters that take pictures or records work the
    // same way.
    if (manager) manager->setCameraCaptureTexture(std::move(picture));
}
void SharedManager::setFramedCapture(Ref<Picture> picture) {
    if (manager) manager->setFramedCapture(std::move(picture));
}
// The empty Ref stands in for a missing store, so callers have to test the result before using the
// picture.
Ref<Picture> SharedManager::getFramingPhoto() const { return manager ? manager->getFramingPhoto() : Ref<Picture>(); }
void SharedManager::clearCameraCaptureTexture() {
    if (manager) manager->clearCameraCaptureTexture();
}
Ref<Picture> SharedManager::getCameraCaptureTexture() const {
    return manager ? manager->getCameraCaptureTexture() : Ref<Picture>();
}
void SharedManager::setCroppedAdjustTexture(Ref<Picture> picture) {
    if (manager) manager->setCroppedAdjustTexture(std::move(picture));
}
Ref<Picture> SharedManager::getCroppedAdjustTexture() const {
    return manager ? manager->getCroppedAdjustTexture() : Ref<Picture>();
}
void SharedManager::setUsgImageTexture(Ref<Picture> picture) {
    if (manager) manager->setUsgImageTexture(std::move(picture));
}
Ref<Picture> SharedManager::getUsgImageTexture() const {
    return manager ? manager->getUsgImageTexture() : Ref<Picture>();
}
void SharedManager::setBasePixels(Ref<Picture> picture) {
    if (manager) manager->setBasePixels(std::move(picture));
}
Ref<Picture> SharedManager::getBasePixels() const { return manager ? manager->getBasePixels() : Ref<Picture>(); }
void SharedManager::setShadowMaskPixels(Ref<Picture> picture) {
    // Writes the store's field itself, where the other picture setters here call a store method.
    if (manager) manager->shadowMaskPixels = std::move(picture);
}
void SharedManager::clearShadowMaskPixels() {
    if (manager) manager->clearShadowMaskPixels();
}
Ref<Picture> SharedManager::getShadowMaskPixels() const {
    return manager ? manager->getShadowMaskPixels() : Ref<Picture>();
}

// --- items ---

namespace {
// The list getters return a const reference, so without a store they need an object that outlives
// the call; a local map would leave the caller with a dangling reference. There is one map for
// each Map type, shared by all callers and const, so nobody can fill it.
template <class Map>
const Map& emptyMap() {
    // Built on the first call and kept until the program ends.
    static const Map none;
    return none;
}
}  // namespace

void SharedManager::addTextItem(const std::string& name, TextItemRecord record) {
    if (manager) manager->addTextItem(name, std::move(record));
}
void SharedManager::removeTextItem(const std::string& name) {
    if (manager) manager->removeTextItem(name);
}
void SharedManager::setTextItemData(const std::string& name, TextItemRecord record) {
    if (manager) manager->setTextItemData(name, std::move(record));
}
TextItemRecord SharedManager::getTextItemData(const std::string& name) const {
    // nullptr converts to the record type, so a missing store shows up as a null record, which
    // callers have to test for.
    return manager ? manager->getTextItemData(name) : nullptr;
}
const std::map<std::string, TextItemRecord>& SharedManager::getTextItemDataList() const {
    return manager ? manager->getTextItemDataList() : emptyMap<std::map<std::string, TextItemRecord>>();
}

StickerItemRecord SharedManager::addStickerItem(VelMenuItem* entry) {
    // Only the store is tested here; a null `entry` is passed on as it is.
    return manager ? manager->addStickerItem(entry) : nullptr;
}
// For C++ callers that have the name and pictures at hand instead of a menu entry; describe does
// not bind this overload.
StickerItemRecord SharedManager::addStickerItem(const std::string& name, Ref<Sprite> sprite, Ref<Picture> texture,
                                                bool changeColor) {
    return manager ? manager->addStickerItem(name, std::move(sprite), std::move(texture), changeColor) : nullptr;
}
void SharedManager::removeStickerItem(const std::string& name) {
    if (manager) manager->removeStickerItem(name);
}
void SharedManager::setStickerItemData(const std::string& name, StickerItemRecord record) {
    if (manager) manager->setStickerItemData(name, std::move(record));
}
StickerItemRecord SharedManager::getStickerItemData(const std::string& name) const {
    return manager ? manager->getStickerItemData(name) : nullptr;
}
const std::map<std::string, StickerItemRecord>& SharedManager::getStickerItemDataList() const {
    return manager ? manager->getStickerItemDataList() : emptyMap<std::map<std::string, StickerItemRecord>>();
}

void SharedManager::setUsgItemData(UsgItemRecord record) {
    // There is a single slot, not a table by name: a new record replaces the one before, and a
    // null record leaves the slot null.
    if (manager) manager->usgItemData = std::move(record);
}
void SharedManager::removeUsgItemData() {
    if (manager) manager->removeUsgItemData();
}
void SharedManager::setUsgItemDataStartScale(bool flag) {
    if (manager) manager->setUsgItemDataStartScale(flag);
}
UsgItemRecord SharedManager::getUsgItemData() const { return manager ? manager->getUsgItemData() : nullptr; }

void SharedManager::addStickerMenuState(const std::string& name, const Vec3& state) {
    if (manager) manager->addStickerMenuState(name, state);
}
Vec3 SharedManager::getStickerMenuState(const std::string& name) const {
    // Zeros stand in for a missing store, so a caller cannot tell that case from a stored state of
    // zeros.
    return manager ? manager->getStickerMenuState(name) : Vec3{0, 0, 0};
}

void SharedManager::setUsgTemplate(const std::string& path) {
    if (manager) manager->setUsgTemplate(path);
}

std::string SharedManager::getUsgTemplate() const { return manager ? manager->getUsgTemplate() : std::string(); }

// --- project ---

void SharedManager::clearDataForNewProject() {
    if (manager) manager->clearDataForNewProject();
}
void SharedManager::load() {
    if (manager) manager->load();
}
void SharedManager::save() {
    if (manager) manager->save();
}
void SharedManager::setWelcomeComplete() {
    if (manager) manager->setWelcomeComplete();
}
void SharedManager::setWelcome2Complete() {
    if (manager) manager->setWelcome2Complete();
}
// Without a store the answer is false; the && stops before the null reference is followed.
bool SharedManager::getWelcome() const { return manager && manager->getWelcome(); }
bool SharedManager::getWelcome2() const { return manager && manager->getWelcome2(); }

// --- scene navigation ---

void SharedManager::runScene(const std::string& name) {
    // A name that leads nowhere changes nothing, not even what the announcement would save.
    if (manager && !manager->canRunScene(name)) return;
    // Comes before the switch, so what listeners write into the store is there when the scene
    // changes. Without a store the check above lets the call through: the event still fires, then
    // nothing switches.
    beforeChangeSceneEvent.invoke();
    if (manager) manager->runScene(name);
}
// Goes to the store without firing beforeChangeSceneEvent, so work hung on that event does not run
// on this way out.
void SharedManager::runPreviousScene() {
    if (manager) manager->runPreviousScene();
}
void SharedManager::setRememberScene(const std::string& name) {
    if (manager) manager->setRememberScene(name);
}
void SharedManager::rememberScene() {
    if (manager) manager->rememberScene();
}
void SharedManager::runRememberedScene() {
    // There is no name to check first, so the event fires whatever the store then does.
    beforeChangeSceneEvent.invoke();
    if (manager) manager->runRememberedScene();
}

}  // namespace gz
