#pragma once
// The project store's per-scene facade. Every scene that needs the store carries one, with
// `manager` set to "asset:Manager"; other components talk to the facade, never to the store.
// Each operation forwards to the store under the same name. Without a store an operation does
// nothing and a getter yields none (or the default a store would give).
//
// Starting the facade runs the store's start routine with this scene's hint nodes; the app
// quitting resets the project.

#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Events.h"
#include "store/Manager.h"

namespace gz {

class SharedManager : public Component {
public:
    Ref<Manager> manager;
    BoundEvent beforeChangeSceneEvent;  // before runScene and runRememberedScene switch
    Ref<Node> popUpRubber;
    Ref<Node> popUpFrame;
    Ref<Node> popUpAdjust;
    Ref<Node> popUpAddObject;
    // A working screen of the project: "Continue" on the main menu comes back here.
    bool resumable = false;
    // Screens of one scope share the undo history; another scope's start clears it, none keeps it.
    std::string undoScope;

    static void describe(TypeInfo<SharedManager>& t);

    void onStart() override;
    void onQuit() override;

    // --- pictures ---
    void setCameraCaptureTexture(Ref<Picture> picture);
    void setFramedCapture(Ref<Picture> picture);
    Ref<Picture> getFramingPhoto() const;
    void clearCameraCaptureTexture();
    Ref<Picture> getCameraCaptureTexture() const;
    void setCroppedAdjustTexture(Ref<Picture> picture);
    Ref<Picture> getCroppedAdjustTexture() const;
    void setUsgImageTexture(Ref<Picture> picture);
    Ref<Picture> getUsgImageTexture() const;
    void setBasePixels(Ref<Picture> picture);
    Ref<Picture> getBasePixels() const;
    void setShadowMaskPixels(Ref<Picture> picture);
    void clearShadowMaskPixels();
    Ref<Picture> getShadowMaskPixels() const;

    // --- items ---
    void addTextItem(const std::string& name, TextItemRecord record);
    void removeTextItem(const std::string& name);
    void setTextItemData(const std::string& name, TextItemRecord record);
    TextItemRecord getTextItemData(const std::string& name) const;
    // Empty without a store.
    const std::map<std::string, TextItemRecord>& getTextItemDataList() const;

    StickerItemRecord addStickerItem(VelMenuItem* entry);
    StickerItemRecord addStickerItem(const std::string& name, Ref<Sprite> sprite, Ref<Picture> texture,
                                     bool changeColor);
    void removeStickerItem(const std::string& name);
    void setStickerItemData(const std::string& name, StickerItemRecord record);
    StickerItemRecord getStickerItemData(const std::string& name) const;
    const std::map<std::string, StickerItemRecord>& getStickerItemDataList() const;

    void setUsgItemData(UsgItemRecord record);
    void removeUsgItemData();
    void setUsgItemDataStartScale(bool flag);
    UsgItemRecord getUsgItemData() const;

    void addStickerMenuState(const std::string& name, const Vec3& state);
    Vec3 getStickerMenuState(const std::string& name) const;

    void setUsgTemplate(const std::string& path);
    // Empty without a store.
    std::string getUsgTemplate() const;

    // --- project ---
    void clearDataForNewProject();
    void load();
    void save();
    void setWelcomeComplete();
    void setWelcome2Complete();
    bool getWelcome() const;
    bool getWelcome2() const;

    // --- undo ---
    void undo();
    void redo();

    // --- scene navigation ---
    void runScene(const std::string& name);
    void runPreviousScene();
    void setRememberScene(const std::string& name);
    void rememberScene();
    void runRememberedScene();
};

}  // namespace gz
