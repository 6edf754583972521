#pragma once
// The project store: the one object that outlives every scene while the user works on a project.
// It holds the scene names used for navigation, the five picture slots through which the photo
// travels from capture to the workspace, the saved item records, the sticker menus' scroll states
// and the first-run hint flags, whose master copy is the hint-flags file.
//
// Scenes reach it as "asset:Manager" through their SharedManager facade. Picture slots own their
// pictures: a setter destroys the picture it replaces at once (the phone's memory is small), except
// the mask slot, whose setter never destroys.

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Object.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "store/ItemData.h"
#include "store/NivoltaPopUpData.h"
#include "store/ProjectStore.h"
#include "store/UndoHistory.h"

namespace gz {

template <class T>
class TypeInfo;
class VelMenuItem;

class Manager : public Object {
public:
    static constexpr const char* kHintFileName = "/GramzelPopUp.dat";

    // --- state, in declared order ---
    std::string activeScene;      // scene whose facade started last
    std::string previousScene;    // where runPreviousScene goes
    std::string rememberedScene;  // where runRememberedScene goes

    Ref<Picture> cameraCaptureTexture;
    Ref<Picture> croppedAdjustTexture;
    Ref<Picture> usgImageTexture;
    Ref<Picture> basePixels;
    Ref<Picture> shadowMaskPixels;

    std::map<std::string, TextItemRecord> textItems;
    std::map<std::string, StickerItemRecord> stickerItems;
    UsgItemRecord usgItemData = std::make_shared<UsgItemData>();
    std::map<std::string, Vec3> stickerMenuStates;
    // The ultrasound template the workspace shows for this project (its picture path); empty: the
    // workspace's default.
    std::string usgTemplate;
    // The photo as the framing screen got it, before any crop, and where the frame was left.
    Ref<Picture> framingPhoto;
    FramingState framing;
    CutState cut;
    // The working screen the user was last on, where "Continue" goes back to; "" for none.
    std::string resumeScene;

    // The current scene's hint pop-ups, copied in by its facade when it starts.
    Ref<Node> popUpRubber;
    Ref<Node> popUpFrame;
    Ref<Node> popUpAdjust;
    Ref<Node> popUpAddObject;

    NivoltaPopUpData popUpData;
    // The project file; every change a user would be sorry to lose goes through changed().
    ProjectStore project;
    UndoHistory history;
    // Sticker records ever created in this run; no reset clears it, so names never repeat.
    int32_t stickerCounter = 0;

    static void describe(TypeInfo<Manager>& t);
    const char* typeName() const override { return "Manager"; }

    // --- pictures ---
    // A new photo (a capture, a pick, a quarter turn): the framing photo and frame start again from it.
    void setCameraCaptureTexture(Ref<Picture> picture);
    // The framing screen's crop: it becomes the capture, while the photo it was cut from is kept as
    // the framing photo, so framing again starts from the whole photo.
    void setFramedCapture(Ref<Picture> picture);
    Ref<Picture> getFramingPhoto() const { return framingPhoto; }
    void clearCameraCaptureTexture();
    Ref<Picture> getCameraCaptureTexture() const { return cameraCaptureTexture; }
    // Empties the capture slot without destroying its picture (the crop usually came from it).
    void setCroppedAdjustTexture(Ref<Picture> picture);
    Ref<Picture> getCroppedAdjustTexture() const { return croppedAdjustTexture; }
    void setUsgImageTexture(Ref<Picture> picture);
    Ref<Picture> getUsgImageTexture() const { return usgImageTexture; }
    void setBasePixels(Ref<Picture> picture);
    Ref<Picture> getBasePixels() const { return basePixels; }
    // Never destroys the previous mask.
    void setShadowMaskPixels(Ref<Picture> picture);
    void clearShadowMaskPixels();
    Ref<Picture> getShadowMaskPixels() const { return shadowMaskPixels; }

    // --- items ---
    // Adds only under a new name; an existing record stays.
    void addTextItem(const std::string& name, TextItemRecord record);
    void removeTextItem(const std::string& name);
    void setTextItemData(const std::string& name, TextItemRecord record);
    TextItemRecord getTextItemData(const std::string& name) const;
    const std::map<std::string, TextItemRecord>& getTextItemDataList() const { return textItems; }

    // From a sticker menu entry: its node name, sprite and picture, and whether it can be recoloured.
    StickerItemRecord addStickerItem(VelMenuItem* entry);
    // The caller may go on filling in the returned record; the store holds that same record.
    StickerItemRecord addStickerItem(const std::string& name, Ref<Sprite> sprite, Ref<Picture> texture,
                                     bool changeColor);
    void removeStickerItem(const std::string& name);
    void setStickerItemData(const std::string& name, StickerItemRecord record);
    StickerItemRecord getStickerItemData(const std::string& name) const;
    const std::map<std::string, StickerItemRecord>& getStickerItemDataList() const { return stickerItems; }

    void setUsgItemData(UsgItemRecord record) {
        usgItemData = std::move(record);
        project.changed();
    }
    // Drops the record and empties the photo slot without destroying its picture.
    void removeUsgItemData();
    void setUsgItemDataStartScale(bool flag);
    UsgItemRecord getUsgItemData() const { return usgItemData; }

    void addStickerMenuState(const std::string& name, const Vec3& state);
    // (0, 0, 0) for a menu never stored.
    Vec3 getStickerMenuState(const std::string& name) const;

    void setUsgTemplate(const std::string& path) {
        usgTemplate = path;
        project.changed();
    }
    const std::string& getUsgTemplate() const { return usgTemplate; }

    // --- undo ---
    // A step the user took: into the history, and the project is saved a moment later.
    void recordStep(std::unique_ptr<UndoCommand> command);
    void recordStep(std::function<bool()> undo, std::function<bool()> redo, size_t bytes = 0);
    void undo();
    void redo();

    // --- project and housekeeping ---
    // Empties the project: slots (but not the mask), scene names, item tables and menu states.
    // The hint flags, hint nodes and sticker counter stay.
    void clearDataForNewProject();
    // What "New project" does: the reset above, and the mask slot too, so nothing of the old project
    // shows in the new one.
    void startNewProject();
    // Anything a user made: a photo in any slot or an item.
    bool hasProject() const;
    // The picture that stands for the project in a preview: the cut-out, else the cut, else the photo.
    Ref<Picture> previewPicture() const;
    // The app quits: the project goes to disk (waiting for it), then the store is reset; nothing
    // after that is written, so the file keeps the project for the next start.
    void quit();
    // Lets the sweep free the materials of every loaded sprite renderer except the items' own.
    void setFlagToClean();

    // The hint-flags file. A missing file leaves the record in memory; one that cannot be decoded
    // is logged and left in place for the next save to replace. False when nothing was read.
    bool load();
    // False (and logged) when the file cannot be written; the app goes on.
    bool save();
    static std::string hintFilePath();

    void setWelcomeComplete();
    void setWelcome2Complete();
    bool getWelcome() const { return popUpData.popUpWelcomeComplete; }
    bool getWelcome2() const { return popUpData.popUpWelcome2Complete; }

    // --- scene navigation (loads happen at the start of the next frame) ---
    // An empty name or one that names no scene file: a log line, and nothing changes.
    bool canRunScene(const std::string& name) const;
    void runScene(const std::string& name);
    // Goes back to previousScene; an empty or unknown name is logged and the scene stays.
    void runPreviousScene();
    void setRememberScene(const std::string& name) { rememberedScene = name; }
    void rememberScene() { rememberedScene = activeScene; }
    // Nothing remembered: stays.
    void runRememberedScene();
    // Loads the active scene again, scene names untouched (a screen rebuilt from the store).
    void reloadScene();

    // What a facade's start sets off, after it copied its hint nodes in: sweep, record the scene's
    // name, reload the flags, show each hint not yet seen whose node this scene has, save.
    void runStartRoutine();

private:
    void loadScene(const std::string& name);
    // One line per distinct failure: a broken file or a read-only folder would otherwise log at
    // every scene start.
    std::string lastLoadError_;
    std::string lastSaveError_;
};

}  // namespace gz
