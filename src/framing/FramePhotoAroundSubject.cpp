/*
 * Places the photo once so that a found face and the area around it sit in the crop frame. Each
 * frame polls the face search with the shown picture and whether the user has acted, until the
 * search is finished. A found face is widened to a subject rectangle in picture pixels, which
 * centreOn turns into world units, then into a new scale and position of the photo node. A frame
 * restored by FramingMemory stops this before the search is polled.
 */
#include "framing/FramePhotoAroundSubject.h"

#include <algorithm>

#include "framing/AdjustFrame.h"
#include "framing/FramingMemory.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace gz {

void FramePhotoAroundSubject::describe(TypeInfo<FramePhotoAroundSubject>& t) {
    t.field("adjustFrame", &FramePhotoAroundSubject::adjustFrame)
        .field("photo", &FramePhotoAroundSubject::photo)
        .field("framingMemory", &FramePhotoAroundSubject::framingMemory);
}

void FramePhotoAroundSubject::onFrame() {
    if (search_.finished() || !adjustFrame || !photo) return;
    // Coming back to a photo framed before: the user's own frame stays.
    if (framingMemory && framingMemory->restored()) return;
    Ref<Picture> picture = photo->sprite ? photo->sprite->picture() : Ref<Picture>();
    if (!picture) return;
    const InputState& in = engine().input();
    // A press, a wheel or trackpad step or a key counts as the user acting, and the search is told
    // in the same poll.
    const bool userActed = in.pointerDown || in.pinchStep != 0 || !in.keysDown.empty();
    if (const std::optional<PixelRect> face = search_.poll(*picture, userActed))
        centreOn(subjectRectangle(picture->width(), picture->height(), face, true));
}

// Works from the photo's current bounds, so the sprite, its picture and a positive size are
// needed; otherwise the photo stays put.
void FramePhotoAroundSubject::centreOn(const PixelRect& rect) {
    if (!adjustFrame || !photo || !photo->sprite || !photo->sprite->picture() || rect.empty()) return;
    const Picture& picture = *photo->sprite->picture();
    const Bounds b = photo->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    const float pw = static_cast<float>(picture.width()), ph = static_cast<float>(picture.height());
    const float left = b.center.x - b.size.x * 0.5f, bottom = b.center.y - b.size.y * 0.5f;
    const Vec2 centre{left + (static_cast<float>(rect.x) + static_cast<float>(rect.width) * 0.5f) / pw * b.size.x,
                      bottom + (static_cast<float>(rect.y) + static_cast<float>(rect.height) * 0.5f) / ph * b.size.y};
    const Vec2 size{static_cast<float>(rect.width) / pw * b.size.x, static_cast<float>(rect.height) / ph * b.size.y};
    const Vec2 frame{adjustFrame->getAdjust().x * 2 * adjustFrame->frameSize.x,
                     adjustFrame->getAdjust().y * 2 * adjustFrame->frameSize.x};
    // The smaller ratio keeps the whole box inside the frame: a 1 by 2 box in a 4 by 4 frame gives
    // min(4, 2) = 2. The limits apply to the change from the current scale, and at kMinZoom a
    // large box may still stick out.
    const float zoom = std::clamp(std::min(frame.x / size.x, frame.y / size.y), kMinZoom, kMaxZoom);

    // Zoom about the photo node's origin, then move the box's centre onto the frame's.
    Transform& t = photo->transform();
    const Vec3 origin = t.position();
    const Vec3 scale = t.localScale();
    t.setLocalScale({scale.x * zoom, scale.y * zoom, scale.z});
    // Scaling moves the box's centre away from the node's origin, so the shift is worked out from
    // its zoomed place. With origin 0, centre 1, zoom 2 and target 0, the centre lands on 2 and
    // the node moves to -2.
    const Vec2 zoomed{origin.x + (centre.x - origin.x) * zoom, origin.y + (centre.y - origin.y) * zoom};
    const Vec3 target = adjustFrame->framePosition;
    t.setPosition({origin.x + target.x - zoomed.x, origin.y + target.y - zoomed.y, origin.z});
}

}  // namespace gz
