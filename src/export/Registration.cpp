/*
 * Enters this folder's components in the type registry in a single call, so a new exporter
 * component needs its header included here and a line of its own below.
 */
#include "export/ButtonOpenUrl.h"
#include "export/CatchImageFromScreen.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "export/MapCameraBehaviour.h"
#include "export/SaveImageMenu.h"
#include "export/SaveProjectAsPng.h"
#include "export/SendMail.h"
#include "export/ShareText.h"
#include "export/Toast.h"
#include "export/WriteSpriteToPng.h"
#include "export/WriteTextToFile.h"
#include "platform/reflect/TypeRegistry.h"

namespace gz::exporting {

// Each entry gives the class, its base and the name it is registered under. That name is a plain
// string, so renaming a class leaves it unchanged, and whatever looks it up by the old name keeps
// working.
void registerComponents(TypeRegistry& r) {
    r.add<CatchImageFromScreenAndShare, Component>("CatchImageFromScreenAndShare");
    r.add<MapCameraBehaviour, Component>("MapCameraBehaviour");
    r.add<CatchImageFromScreen, Component>("CatchImageFromScreen");
    r.add<SaveProjectAsPng, Component>("SaveProjectAsPng");
    r.add<WriteSpriteToPng, Component>("WriteSpriteToPng");
    r.add<WriteTextToFile, Component>("WriteTextToFile");
    r.add<SaveImageMenu, Component>("SaveImageMenu");
    r.add<ShareText, Component>("ShareText");
    r.add<SendMail, Component>("SendMail");
    r.add<ButtonOpenUrl, Component>("ButtonOpenUrl");
    r.add<Toast, Component>("Toast");
}

// Puts the app-wide values of this folder back to their start values (tests). It has none.
void resetStatics() {}

}  // namespace gz::exporting
