#pragma once
// Starts the cut-out frame around the person: once the photo shows, a face is looked for off the
// main thread, and where one is found the frame is laid around the face and the body below it
// (subjectRectangle). Without a face, or once the user moved the frame, it stays where it is.

#include <optional>

#include "platform/core/Component.h"
#include "platform/render/Picture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {

template <class T>
class TypeInfo;
class CropPolygon;

class FrameAroundSubject : public Component {
public:
    Ref<CropPolygon> cropPolygon;
    Ref<SpriteRenderer> render;  // the photo under the frame

    static void describe(TypeInfo<FrameAroundSubject>& t);

    void onFrame() override;

    // Lays the frame over the picture pixels `rect` (rows from the bottom) of the photo shown.
    void placeFrame(const PixelRect& rect);

private:
    FirstFaceSearch search_;
};

}  // namespace gz
