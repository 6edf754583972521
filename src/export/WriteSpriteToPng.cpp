/*
 * On start, turns a copy of the node's sprite picture, encodes it and writes it as a data file. It
 * also logs a line after rendering.
 */
#include "export/WriteSpriteToPng.h"

#include "export/FrameClip.h"
#include "cutout/SpecialFilters.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Services.h"

namespace gz {

void WriteSpriteToPng::describe(TypeInfo<WriteSpriteToPng>& t) {
    t.field("rotate", &WriteSpriteToPng::rotate).field("backgroundColor", &WriteSpriteToPng::backgroundColor);
}

void WriteSpriteToPng::onStart() {
    auto* renderer = node()->get<SpriteRenderer>();
    if (!renderer || !renderer->sprite || !renderer->sprite->picture()) return;
    Ref<Picture> rotated = SpecialFilters::rotate(*renderer->sprite->picture(), rotate);
    exporting::writeDataFile(Services::current().files->appDataPath(), kFileName, rotated->encodePng(),
                             "the turned sprite");
    // Only the turned copy is destroyed; the sprite goes on using the source picture.
    rotated->destroy();
}

void WriteSpriteToPng::onAfterRender() { Log::line("post render"); }

}  // namespace gz
