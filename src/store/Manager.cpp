/*
 * Holds the state of the open project (pictures, item records, undo steps, scene names) and, apart
 * from it, the hint flags, which have a file of their own. Changes to pictures, items and undo
 * steps are reported through project.changed(), and pictures that are merely let go are left to
 * Resources::sweep(). Scene moves are only requested from the engine; runStartRoutine then reads
 * the name of the scene that is really active, and the next move stores that name as the way back.
 */
#include "store/Manager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

// addStickerItem has two overloads, so the cast below names the one that takes a menu entry; a
// bare member pointer would be ambiguous.
void Manager::describe(TypeInfo<Manager>& t) {
    t.method("setCameraCaptureTexture", &Manager::setCameraCaptureTexture)
        .method("clearCameraCaptureTexture", &Manager::clearCameraCaptureTexture)
        .method("setFramedCapture", &Manager::setFramedCapture)
        .method("setCroppedAdjustTexture", &Manager::setCroppedAdjustTexture)
        .method("setUsgImageTexture", &Manager::setUsgImageTexture)
        .method("setBasePixels", &Manager::setBasePixels)
        .method("setShadowMaskPixels", &Manager::setShadowMaskPixels)
        .method("clearShadowMaskPixels", &Manager::clearShadowMaskPixels)
        .method("removeTextItem", &Manager::removeTextItem)
        .method("addStickerItem", static_cast<StickerItemRecord (Manager::*)(VelMenuItem*)>(&Manager::addStickerItem))
        .method("removeStickerItem", &Manager::removeStickerItem)
        .method("removeUsgItemData", &Manager::removeUsgItemData)
        .method("setUsgItemDataStartScale", &Manager::setUsgItemDataStartScale)
        .method("clearDataForNewProject", &Manager::clearDataForNewProject)
        .method("setFlagToClean", &Manager::setFlagToClean)
        .method("load", &Manager::load)
        .method("save", &Manager::save)
        .method("setWelcomeComplete", &Manager::setWelcomeComplete)
        .method("setWelcome2Complete", &Manager::setWelcome2Complete)
        .method("runScene", &Manager::runScene)
        .method("runPreviousScene", &Manager::runPreviousScene)
        .method("setRememberScene", &Manager::setRememberScene)
        .method("rememberScene", &Manager::rememberScene)
        .method("runRememberedScene", &Manager::runRememberedScene)
        .method("undo", &Manager::undo)
        .method("redo", &Manager::redo);
}

namespace {

// Destroys what a slot held unless the new picture is that same one.
void replaceOwned(Ref<Picture>& slot, Ref<Picture> picture) {
    if (slot && slot != picture) slot->destroy();
    slot = std::move(picture);
}

}  // namespace

// --- pictures ---

void Manager::setCameraCaptureTexture(Ref<Picture> picture) {
    // The framing photo and the capture can be the same picture. In that case it is left to
    // replaceOwned below, so that it is destroyed once, and a framing photo handed in again as the
    // new capture survives.
    if (framingPhoto && framingPhoto != picture && framingPhoto != cameraCaptureTexture) framingPhoto->destroy();
    framingPhoto = nullptr;
    // The kept position and ratio belong to the previous photo and would misplace the new one.
    framing = {};
    replaceOwned(cameraCaptureTexture, std::move(picture));
    project.changed();
}

// Keeps the uncropped photo while crops come and go. Example: with capture P, the first call
// stores P as the framing photo and makes crop A the capture; a second call with crop B destroys
// A, while P stays available for framing again.
void Manager::setFramedCapture(Ref<Picture> picture) {
    if (!framingPhoto) framingPhoto = cameraCaptureTexture;
    // The capture is an earlier crop of the framing photo, or the framing photo itself.
    if (cameraCaptureTexture != framingPhoto) replaceOwned(cameraCaptureTexture, std::move(picture));
    else cameraCaptureTexture = std::move(picture);
    project.changed();
}

void Manager::clearCameraCaptureTexture() {
    // With no capture there is nothing to report, so the project is not marked as changed.
    if (!cameraCaptureTexture) return;
    project.changed();
    cameraCaptureTexture->retained = false;
    cameraCaptureTexture->destroy();
    cameraCaptureTexture = nullptr;
    Resources::sweep();
}

void Manager::setCroppedAdjustTexture(Ref<Picture> picture) {
    project.changed();
    replaceOwned(croppedAdjustTexture, std::move(picture));
    // Only the reference is dropped here, with no destroy(), because the framing photo may be the
    // same picture.
    cameraCaptureTexture = nullptr;
    Resources::sweep();
}

void Manager::setUsgImageTexture(Ref<Picture> picture) {
    replaceOwned(usgImageTexture, std::move(picture));
    project.changed();
}

void Manager::setBasePixels(Ref<Picture> picture) {
    replaceOwned(basePixels, std::move(picture));
    project.changed();
}

void Manager::setShadowMaskPixels(Ref<Picture> picture) {
    // The old mask is let go without being destroyed, unlike in clearShadowMaskPixels.
    shadowMaskPixels = std::move(picture);
    project.changed();
}

void Manager::clearShadowMaskPixels() {
    project.changed();
    if (shadowMaskPixels) shadowMaskPixels->destroy();
    shadowMaskPixels = nullptr;
    Resources::sweep();
}

// --- items ---

void Manager::addTextItem(const std::string& name, TextItemRecord record) {
    project.changed();
    // Keeps the existing record when the name is taken; setTextItemData is the call that
    // overwrites.
    textItems.try_emplace(name, std::move(record));
}

void Manager::removeTextItem(const std::string& name) {
    project.changed();
    textItems.erase(name);
    Resources::sweep();
}

void Manager::setTextItemData(const std::string& name, TextItemRecord record) {
    textItems[name] = std::move(record);
    project.changed();
}

// Hands out the stored record itself, or null for an unknown name. Edits made through it reach the
// store at once, but the project is not told of them.
TextItemRecord Manager::getTextItemData(const std::string& name) const {
    auto it = textItems.find(name);
    return it == textItems.end() ? nullptr : it->second;
}

StickerItemRecord Manager::addStickerItem(VelMenuItem* entry) {
    if (!entry || !entry->node()) return nullptr;
    Ref<Sprite> sprite = entry->sprite();
    // The colouring component belongs to the workspace, which builds on this folder: ask the registry.
    bool colourable = false;
    // If no such type is registered, the sticker simply counts as not colourable.
    if (const TypeDesc* colouring = TypeRegistry::global().find("ColorForSticker"))
        colourable = entry->node()->getByType(*colouring) != nullptr;
    return addStickerItem(entry->nodeName(), sprite, sprite ? sprite->picture() : Ref<Picture>(), colourable);
}

StickerItemRecord Manager::addStickerItem(const std::string& name, Ref<Sprite> sprite, Ref<Picture> texture,
                                          bool changeColor) {
    project.changed();
    // Removing a sticker does not lower the counter, so a key is not handed out again: after
    // "StickerItem3" is removed, the next one is "StickerItem4".
    ++stickerCounter;
    auto record = std::make_shared<StickerItemData>();
    record->name = "StickerItem" + std::to_string(stickerCounter);
    // A new sticker arrives at a built-in sticker's size (256 px at the app's 100 px a unit) on its
    // longer side however large a picture of the user's own is; a smaller one keeps its size.
    constexpr float kStickerSide = 2.56f;
    const Vec3 size = sprite ? sprite->bounds().size : Vec3{};
    const float longer = std::max(size.x, size.y);
    // Example: a sprite of 5.12 by 2.56 units gets 2.56 / 5.12 = 0.5 and appears as 2.56 by 1.28.
    // One scale serves both axes, which keeps the proportions.
    const float fit = longer > kStickerSide ? kStickerSide / longer : 1.0f;
    record->scale = {fit, fit, 1};
    record->textureName = name;
    record->sprite = std::move(sprite);
    record->texture = std::move(texture);
    record->changeColorEnable = changeColor;
    stickerItems[record->name] = record;
    Resources::sweep();
    return record;
}

void Manager::removeStickerItem(const std::string& name) {
    project.changed();
    stickerItems.erase(name);
    Resources::sweep();
}

void Manager::setStickerItemData(const std::string& name, StickerItemRecord record) {
    project.changed();
    stickerItems[name] = std::move(record);
}

StickerItemRecord Manager::getStickerItemData(const std::string& name) const {
    auto it = stickerItems.find(name);
    return it == stickerItems.end() ? nullptr : it->second;
}

void Manager::removeUsgItemData() {
    project.changed();
    // Leaves no record at all, so setUsgItemDataStartScale has no effect afterwards;
    // clearDataForNewProject puts a fresh default record here instead.
    usgItemData = nullptr;
    usgImageTexture = nullptr;
    Resources::sweep();
}

void Manager::setUsgItemDataStartScale(bool flag) {
    project.changed();
    if (usgItemData) usgItemData->isSetStartScale = flag;
}

void Manager::addStickerMenuState(const std::string& name, const Vec3& state) {
    stickerMenuStates[name] = state;
    project.changed();
}

// An unknown name gives a zero vector, which a caller cannot tell from a stored zero state.
Vec3 Manager::getStickerMenuState(const std::string& name) const {
    auto it = stickerMenuStates.find(name);
    return it == stickerMenuStates.end() ? Vec3{0, 0, 0} : it->second;
}

// --- undo ---

void Manager::recordStep(std::unique_ptr<UndoCommand> command) {
    history.record(std::move(command));
    project.changed();
}

void Manager::recordStep(std::function<bool()> undo, std::function<bool()> redo, size_t bytes) {
    history.record(std::move(undo), std::move(redo), bytes);
    project.changed();
}

void Manager::undo() {
    // The history answers false when the step did not take place, and then the project does not
    // count as changed.
    if (history.undo()) project.changed();
}

void Manager::redo() {
    if (history.redo()) project.changed();
}

// --- project and housekeeping ---

void Manager::clearDataForNewProject() {
    // The shadow mask and the undo history are not touched here; startNewProject clears those as
    // well.
    project.changed();
    // Emptied, not destroyed: the sweep below frees whatever nothing else still shows.
    cameraCaptureTexture = nullptr;
    croppedAdjustTexture = nullptr;
    usgImageTexture = nullptr;
    basePixels = nullptr;
    // Until runStartRoutine fills this in again, reloadScene does nothing.
    activeScene.clear();
    previousScene.clear();
    rememberedScene.clear();
    textItems.clear();
    stickerItems.clear();
    usgItemData = std::make_shared<UsgItemData>();
    stickerMenuStates = {};
    usgTemplate.clear();
    framingPhoto = nullptr;
    framing = {};
    cut = {};
    resumeScene.clear();
    Resources::sweep();
}

// The undo history goes too, since its steps were recorded against the items and pictures of the
// project being dropped.
void Manager::startNewProject() {
    clearDataForNewProject();
    clearShadowMaskPixels();
    history.clear();
}

// A text or a sticker is enough without any picture. The photo's record is not consulted, because
// a cleared project has one too.
bool Manager::hasProject() const {
    return previewPicture() || croppedAdjustTexture || framingPhoto || !textItems.empty() || !stickerItems.empty();
}

// The first picture present wins, in this fixed order: with both base pixels and a capture set,
// the base pixels are returned.
Ref<Picture> Manager::previewPicture() const {
    if (usgImageTexture) return usgImageTexture;
    if (basePixels) return basePixels;
    if (cameraCaptureTexture) return cameraCaptureTexture;
    return croppedAdjustTexture ? croppedAdjustTexture : framingPhoto;
}

void Manager::quit() {
    // The order matters: the project is stored while it is still full, then storing is switched
    // off, because the clearing that follows reports a change as well and the emptied state must
    // not replace what was saved.
    project.saveNow(*this, true);
    project.enabled = false;
    clearDataForNewProject();
}

void Manager::setFlagToClean() {
    Engine* engine = Engine::current();
    if (!engine) return;
    static constexpr std::array<std::string_view, 4> kItemParts{"ItemCloseButton", "ButtonScaleAndRotate",
                                                                "UsgImageItem", "StickerItem"};
    engine->scene().forEachNode(
        [](Node& node) {
            // The whole name must match, and the return skips this one node, not the walk.
            for (std::string_view keep : kItemParts)
                if (node.name == keep) return;
            // Only a renderer's own material is released; a shared one may still be in use by
            // other renderers.
            for (SpriteRenderer* renderer : node.getAll<SpriteRenderer>())
                if (renderer->hasOwnMaterial()) renderer->material().retained = false;
        },
        true);
}

std::string Manager::hintFilePath() { return Services::current().files->persistentDataPath() + kHintFileName; }

bool Manager::load() {
    Files& files = *Services::current().files;
    const std::string path = hintFilePath();
    // A missing file is the normal state before the first save, so it is not logged and the flags
    // in memory stay as they are.
    if (!files.exists(path)) return false;
    auto fail = [&](const std::string& reason) {
        // Loading is repeated at every scene start, so a fault that persists is logged once, and
        // again only when its reason changes.
        if (reason != lastLoadError_) Log::line("Couldn't read the hint flags from " + path + ": " + reason);
        lastLoadError_ = reason;
        return false;
    };
    Result<std::vector<uint8_t>> bytes = files.readAllBytes(path);
    if (!bytes) return fail(bytes.reason());
    Result<NivoltaPopUpData> decoded = NivoltaPopUpData::decode(bytes.value());
    if (!decoded) return fail(decoded.reason());
    // Assigned only after reading and decoding have both succeeded; a failure leaves the earlier
    // flags untouched.
    popUpData = decoded.value();
    lastLoadError_.clear();
    return true;
}

bool Manager::save() {
    Files& files = *Services::current().files;
    const std::string path = hintFilePath();
    auto fail = [&](const std::string& reason) {
        if (reason != lastSaveError_) Log::line("Couldn't save the hint flags to " + path + ": " + reason);
        lastSaveError_ = reason;
        return false;
    };
    // Encoding comes before any file access, so a failure here leaves the stored file as it was.
    Result<std::vector<uint8_t>> bytes = popUpData.encode();
    if (!bytes) return fail(bytes.reason());
    // The data folder does not exist before the app's first write on a fresh installation.
    if (Status dir = files.createDirectory(files.persistentDataPath()); !dir) return fail(dir.reason());
    if (Status written = files.writeAllBytes(path, bytes.value()); !written) return fail(written.reason());
    lastSaveError_.clear();
    // The broken file, if there was one, is gone: a new fault deserves its own line.
    lastLoadError_.clear();
    return true;
}

void Manager::setWelcomeComplete() {
    popUpData.popUpWelcomeComplete = true;
    // Saved at once, because the load() at the next scene start replaces the flags in memory with
    // those in the file.
    save();
}

void Manager::setWelcome2Complete() {
    popUpData.popUpWelcome2Complete = true;
    save();
}

// --- scene navigation ---

void Manager::loadScene(const std::string& name) {
    if (Engine* engine = Engine::current()) engine->scenes().requestLoad(name);
}

// Without an engine any name that is not empty passes, and loadScene then does nothing.
bool Manager::canRunScene(const std::string& name) const {
    if (name.empty()) {
        Log::line("No scene name given; staying in \"" + activeScene + "\"");
        return false;
    }
    Engine* engine = Engine::current();
    if (engine && !engine->scenes().exists(name)) {
        Log::line("No scene named \"" + name + "\"; staying in \"" + activeScene + "\"");
        return false;
    }
    return true;
}

void Manager::runScene(const std::string& name) {
    if (!canRunScene(name)) return;
    // Reached only once the name is accepted, so a refused move keeps the way back. activeScene is
    // not changed here; runStartRoutine sets it.
    previousScene = activeScene;
    loadScene(name);
    Resources::sweep();
}

void Manager::runPreviousScene() {
    // Copied because previousScene is overwritten before the load. Example: in "B" with previous
    // "A", the call requests "A" and stores "B", so a second call after "A" has started leads back
    // to "B".
    const std::string target = previousScene;
    if (target.empty()) {
        Log::line("No previous scene to go back to; staying in \"" + activeScene + "\"");
        return;
    }
    Engine* engine = Engine::current();
    if (engine && !engine->scenes().exists(target)) {
        Log::line("No scene named \"" + target + "\" to go back to; staying in \"" + activeScene + "\"");
        return;
    }
    previousScene = activeScene;
    loadScene(target);
    Resources::sweep();
}

void Manager::runRememberedScene() {
    // Having nothing remembered is not logged. The name is kept after use, so the same scene can
    // be returned to repeatedly.
    if (rememberedScene.empty()) return;
    Engine* engine = Engine::current();
    if (engine && !engine->scenes().exists(rememberedScene)) {
        Log::line("No scene named \"" + rememberedScene + "\" to return to; staying in \"" + activeScene + "\"");
        return;
    }
    previousScene = activeScene;
    loadScene(rememberedScene);
    Resources::sweep();
}

void Manager::reloadScene() {
    // previousScene is left alone, so going back after a reload still leads to the scene before
    // this one.
    if (!activeScene.empty()) loadScene(activeScene);
}

void Manager::runStartRoutine() {
    Resources::sweep();
    if (Engine* engine = Engine::current()) activeScene = engine->scene().name;
    // Must come before the hints are checked, or those already shown would appear again after a
    // restart.
    load();
    struct Hint {
        bool NivoltaPopUpData::*flag;
        Ref<Node> Manager::*node;
    };
    // Pairs each flag with its node through member pointers, so one loop serves every hint; a new
    // hint needs a row here.
    static constexpr std::array<Hint, 4> kHints{{
        {&NivoltaPopUpData::popUpRubberComplete, &Manager::popUpRubber},
        {&NivoltaPopUpData::popUpFrameComplete, &Manager::popUpFrame},
        {&NivoltaPopUpData::popUpAdjustComplete, &Manager::popUpAdjust},
        {&NivoltaPopUpData::popUpAddObjectComplete, &Manager::popUpAddObject},
    }};
    for (const Hint& hint : kHints) {
        Node* node = (this->*hint.node).get();
        // A hint whose node is absent is skipped without being marked, so it can still appear in a
        // scene that has the node.
        if (popUpData.*hint.flag || !node) continue;
        node->setActive(true);
        // Marked as soon as it is shown, not when the user closes it, so each hint appears once.
        popUpData.*hint.flag = true;
    }
    save();
}

}  // namespace gz
