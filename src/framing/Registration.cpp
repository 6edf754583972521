/*
 * Adds the framing components to the type registry. Each is registered under its class name, with
 * Component given as the base. The names are string literals, so renaming a class does not change
 * the name it is registered under. A new component of this folder needs its own line here as well
 * as its include.
 */
#include "framing/AdjustFrame.h"
#include "framing/FramePhotoAroundSubject.h"
#include "framing/CropLineRenderer.h"
#include "framing/Drag.h"
#include "framing/FramingMemory.h"
#include "framing/MainViewScaleAndCenterImage.h"
#include "framing/ResizeImageOnStart.h"
#include "framing/RotationHelper.h"
#include "framing/ScaleImageToWorkspace.h"
#include "framing/ScaleProportionallyImageToScreen.h"
#include "framing/SetAdjustTextureToRenderer.h"
#include "framing/SquareAlpha.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz::framing {

void registerComponents(TypeRegistry& r) {
    // Runs ahead of the components, so AdjustFrame's enums are registered before AdjustFrame
    // itself.
    AdjustFrame::registerEnums(r);
    r.add<Drag, Component>("Drag");
    r.add<RotationHelper, Component>("RotationHelper");
    r.add<AdjustFrame, Component>("AdjustFrame");
    r.add<FramePhotoAroundSubject, Component>("FramePhotoAroundSubject");
    r.add<SquareAlpha, Component>("SquareAlpha");
    r.add<SetAdjustTextureToRenderer, Component>("SetAdjustTextureToRenderer");
    r.add<ResizeImageOnStart, Component>("ResizeImageOnStart");
    r.add<MainViewScaleAndCenterImage, Component>("MainViewScaleAndCenterImage");
    r.add<ScaleProportionallyImageToScreen, Component>("ScaleProportionallyImageToScreen");
    r.add<ScaleImageToWorkspace, Component>("ScaleImageToWorkspace");
    r.add<CropLineRenderer, Component>("CropLineRenderer");
    r.add<FramingMemory, Component>("FramingMemory");
}

// Puts the app-wide values of this folder back to their start values (tests). It has none.
void resetStatics() {}

}  // namespace gz::framing
