/*
 * Registers the workspace's component types with the type registry, and puts the static values
 * kept by those types back to their starting state. The two functions share no data:
 * registerComponents writes only to the registry it is given, while resetStatics touches only
 * static members and never the registry. Both are split into the same two groups, first the
 * container and photo side, then stickers and texts. A new component needs its header included and
 * a line in registerComponents; if it keeps static state, it needs a reset below as well.
 */
#include "platform/reflect/TypeRegistry.h"
#include "workspace/BoxColliderSizeByRect.h"
#include "workspace/ColorForSticker.h"
#include "workspace/DeleteOrAddStickers.h"
#include "workspace/LoadStickersToMenu.h"
#include "workspace/PhotoItem.h"
#include "workspace/ScaleAndRotate.h"
#include "workspace/ScaleAndRotateForSticker.h"
#include "workspace/SendMenuStateToManager.h"
#include "workspace/SetWidthByText.h"
#include "workspace/StickerItem.h"
#include "workspace/StickerLibraryTabs.h"
#include "workspace/TextItem.h"
#include "workspace/ButtonScaleAndRotateForUsgImageItem.h"
#include "workspace/CloseForItem.h"
#include "workspace/DuplicateForItem.h"
#include "workspace/FlipForItem.h"
#include "workspace/FrameForSticker.h"
#include "workspace/FrameObject.h"
#include "workspace/CutOutPreview.h"
#include "workspace/DevCutOutSeed.h"
#include "workspace/ItemContainer.h"
#include "workspace/ItemImage.h"
#include "workspace/ItemMenuHeader.h"
#include "workspace/LayersMenu.h"
#include "workspace/TemplateChooser.h"
#include "workspace/TemplateDate.h"
#include "workspace/UsgPhotoItem.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceItem.h"
#include "workspace/WorkspaceHistory.h"
#include "workspace/WorkspaceColumns.h"
#include "workspace/WorkspaceKeys.h"
#include "workspace/ZOrderButtonHelper.h"
#include "workspace/ZOrderChanger.h"
#include "workspace/ZOrderChangerManager.h"

namespace gz::workspace {

// Each call passes the class and its base as template arguments and the class name as a string,
// spelled exactly like the class. A renamed class therefore needs its string considered too,
// because the compiler does not tie the two together.
void registerComponents(TypeRegistry& r) {
    // --- container, photo item, handles, outlines, layers ---
    r.add<Workspace, Component>("Workspace");
    r.add<ItemMenuHeader, Component>("ItemMenuHeader");
    r.add<ItemImage, Component>("ItemImage");
    r.add<WorkspaceItem, Component>("WorkspaceItem");
    // Names WorkspaceItem as the base rather than Component, as the StickerItem and TextItem lines
    // do. WorkspaceItem itself is registered before all three.
    r.add<UsgPhotoItem, WorkspaceItem>("UsgPhotoItem");
    r.add<ButtonScaleAndRotateForUsgImageItem, Component>("ButtonScaleAndRotateForUsgImageItem");
    r.add<CloseForItem, Component>("CloseForItem");
    r.add<FlipForItem, Component>("FlipForItem");
    r.add<DuplicateForItem, Component>("DuplicateForItem");
    r.add<FrameForSticker, Component>("FrameForSticker");
    r.add<FrameObject, Component>("FrameObject");
    r.add<LayersMenu, Component>("LayersMenu");
    r.add<ZOrderChanger, Component>("ZOrderChanger");
    r.add<ZOrderChangerManager, Component>("ZOrderChangerManager");
    r.add<ZOrderButtonHelper, Component>("ZOrderButtonHelper");
    r.add<ItemContainer, Component>("ItemContainer");
    r.add<TemplateChooser, Component>("TemplateChooser");
    r.add<TemplateDate, Component>("TemplateDate");
    r.add<CutOutPreview, Component>("CutOutPreview");
    r.add<WorkspaceKeys, Component>("WorkspaceKeys");
    r.add<WorkspaceColumns, Component>("WorkspaceColumns");
    r.add<WorkspaceHistory, Component>("WorkspaceHistory");
    r.add<DevCutOutSeed, Component>("DevCutOutSeed");

    // --- stickers, texts, sticker library, free photo item ---
    r.add<StickerItem, WorkspaceItem>("StickerItem");
    r.add<ScaleAndRotateForSticker, Component>("ScaleAndRotateForSticker");
    r.add<ColorForSticker, Component>("ColorForSticker");
    r.add<TextItem, WorkspaceItem>("TextItem");
    // The base given here is Component although the class derives from ScaleRotateGesture, which
    // has no line of its own. That is why describe in ScaleAndRotate lists the inherited handle
    // fields and press methods itself.
    r.add<ScaleAndRotate, Component>("ScaleAndRotate");
    r.add<SetWidthByText, Component>("SetWidthByText");
    r.add<BoxColliderSizeByRect, Component>("BoxColliderSizeByRect");
    r.add<LoadStickersToMenu, Component>("LoadStickersToMenu");
    r.add<DeleteOrAddStickers, Component>("DeleteOrAddStickers");
    r.add<SendMenuStateToManager, Component>("SendMenuStateToManager");
    r.add<StickerLibraryTabs, Component>("StickerLibraryTabs");
    r.add<PhotoItem, Component>("PhotoItem");

    (void)r;
}

// Puts the app-wide values of this folder back to their start values (tests).
void resetStatics() {
    // --- container, photo item, handles, outlines, layers ---
    WorkspaceItem::resetStatics();
    // This and the next two are plain static members, so without the reset a value left by one
    // test would still be there in the next.
    Workspace::mouseDown = false;
    ItemContainer::textCounter = 0;
    WorkspaceHistory::carried = nullptr;

    // --- stickers, texts, sticker library, free photo item ---
    StickerLibraryTabs::openPage = 0;
}

}  // namespace gz::workspace
