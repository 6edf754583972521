/*
 * Waits until the frame and the photo are ready, then polls a face search once per frame and lays
 * the cut-out frame over the subject's rectangle when a face comes back. onFrame gates and feeds
 * the search; placeFrame turns picture pixels into world units through the renderer's bounds.
 */
#include "cutout/FrameAroundSubject.h"

#include "cutout/CropPolygon.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {

void FrameAroundSubject::describe(TypeInfo<FrameAroundSubject>& t) {
    t.field("cropPolygon", &FrameAroundSubject::cropPolygon).field("render", &FrameAroundSubject::render);
}

void FrameAroundSubject::onFrame() {
    if (search_.finished() || !cropPolygon || !render || !cropPolygon->isInit) return;
    Ref<Picture> photo = render->sprite ? render->sprite->picture() : Ref<Picture>();
    if (!photo) return;
    const InputState& in = engine().input();
    const bool userActed = in.pointerDown || in.pinchStep != 0 || !in.keysDown.empty();
    if (const std::optional<PixelRect> face = search_.poll(*photo, userActed))
        placeFrame(subjectRectangle(photo->width(), photo->height(), face, true));
}

void FrameAroundSubject::placeFrame(const PixelRect& rect) {
    if (!cropPolygon || !render || !render->sprite || !render->sprite->picture()) return;
    const Picture& photo = *render->sprite->picture();
    const Bounds b = render->bounds();
    const float pw = static_cast<float>(photo.width()), ph = static_cast<float>(photo.height());
    const float left = b.center.x - b.size.x * 0.5f, bottom = b.center.y - b.size.y * 0.5f;
    const float cx = left + (static_cast<float>(rect.x) + static_cast<float>(rect.width) * 0.5f) / pw * b.size.x;
    const float cy = bottom + (static_cast<float>(rect.y) + static_cast<float>(rect.height) * 0.5f) / ph * b.size.y;
    // The frame's size holds half extents, hence the last 0.5. A rect 500 pixels wide in a photo
    // of 1000 pixels shown 4 units wide gives 500 / 1000 * 4 * 0.5 = 1.
    cropPolygon->size = {static_cast<float>(rect.width) / pw * b.size.x * 0.5f,
                         static_cast<float>(rect.height) / ph * b.size.y * 0.5f};
    Transform& t = cropPolygon->transform();
    t.setPosition({cx, cy, t.position().z});
}

}  // namespace gz
