#pragma once
// The framing screen's first position: once the photo shows, a face is looked for off the main
// thread, and where one is found the photo is moved (and zoomed, within limits) so that the face
// and the body below it (subjectRectangle) sit in the frame. Without a face, or once the user took
// hold of the photo, it stays where it is. The frame's own clamp keeps it covered afterwards.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {

template <class T>
class TypeInfo;
class AdjustFrame;
class FramingMemory;

class FramePhotoAroundSubject : public Component {
public:
    static constexpr float kMinZoom = 0.5f, kMaxZoom = 2.5f;

    Ref<AdjustFrame> adjustFrame;
    Ref<SpriteRenderer> photo;
    Ref<FramingMemory> framingMemory;  // a frame it brought back wins over the face (optional)

    static void describe(TypeInfo<FramePhotoAroundSubject>& t);

    void onFrame() override;

    // Moves and zooms the photo so the picture pixels `rect` (rows from the bottom) fill the frame.
    void centreOn(const PixelRect& rect);

private:
    FirstFaceSearch search_;
};

}  // namespace gz
