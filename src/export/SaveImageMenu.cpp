/*
 * Encodes the picture behind a sprite renderer as a PNG, writes it under the persistent data path
 * and then sweeps resources.
 */
#include "export/SaveImageMenu.h"

#include "export/FrameClip.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"

namespace gz {

void SaveImageMenu::describe(TypeInfo<SaveImageMenu>& t) {
    t.field("imageToSave", &SaveImageMenu::imageToSave)
        .field("saveImageName", &SaveImageMenu::saveImageName)
        .method("saveImage", &SaveImageMenu::saveImage);
}

void SaveImageMenu::saveImage() {
    // Renderer, sprite and picture can each be missing; the call then ends before anything is
    // written or swept.
    if (!imageToSave || !imageToSave->sprite || !imageToSave->sprite->picture()) return;
    exporting::writeDataFile(Services::current().files->persistentDataPath(), saveImageName,
                             imageToSave->sprite->picture()->encodePng(), "the picture");
    Resources::sweep();
}

}  // namespace gz
