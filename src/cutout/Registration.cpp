/*
 * Enters this folder's component types in the type registry under their string names, each with
 * Component as its base, along with the enums of the blend filters. It is one flat list that keeps
 * no state of its own.
 */
#include "cutout/AutoCutout.h"
#include "cutout/BrushCursor.h"
#include "cutout/BrushSizeKeys.h"
#include "cutout/Checkerboard.h"
#include "cutout/CopyCropImageToLab.h"
#include "cutout/CreateTexture.h"
#include "cutout/CropPolygon.h"
#include "cutout/FrameAroundSubject.h"
#include "cutout/ImageCrop.h"
#include "cutout/ScaleCircle.h"
#include "cutout/SetCropUsgTextureToRenderer.h"
#include "cutout/SetUsgTextureToRenderer.h"
#include "cutout/ShadowCrop.h"
#include "cutout/SpecialFilters.h"
#include "cutout/SplitAndMaskedImage.h"
#include "cutout/TwoFingerZoom.h"
#include "cutout/UsgImageItemDirector.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz::cutout {

// Nothing here finds classes by itself: a new component needs its own add line and its header
// above. The registered name is a string apart from the class name, so renaming a class leaves the
// name in the registry unchanged until the string is edited too.
void registerComponents(TypeRegistry& r) {
    r.add<SetUsgTextureToRenderer, Component>("SetUsgTextureToRenderer");
    r.add<CropPolygon, Component>("CropPolygon");
    r.add<ScaleCircle, Component>("ScaleCircle");
    r.add<ImageCrop, Component>("ImageCrop");
    r.add<SetCropUsgTextureToRenderer, Component>("SetCropUsgTextureToRenderer");
    r.add<CopyCropImageToLab, Component>("CopyCropImageToLab");
    r.add<CreateTexture, Component>("CreateTexture");
    r.add<ShadowCrop, Component>("ShadowCrop");
    r.add<SplitAndMaskedImage, Component>("SplitAndMaskedImage");
    r.add<UsgImageItemDirector, Component>("UsgImageItemDirector");
    r.add<BrushCursor, Component>("BrushCursor");
    r.add<BrushSizeKeys, Component>("BrushSizeKeys");
    r.add<Checkerboard, Component>("Checkerboard");
    r.add<AutoCutout, Component>("AutoCutout");
    r.add<FrameAroundSubject, Component>("FrameAroundSubject");
    r.add<TwoFingerZoom, Component>("TwoFingerZoom");
    // --- blend filters ---
    SpecialFilters::registerEnums(r);
    r.add<SpecialFilters, Component>("SpecialFilters");
}

// Puts the app-wide values of this folder back to their start values (tests). It has none.
void resetStatics() {}

}  // namespace gz::cutout
