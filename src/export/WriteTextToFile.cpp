/*
 * Captures the main camera at a multiple of its pixel size, writes the frame as a PNG data file
 * and frees it. The scale is settled before the capture, so the picture asked for stays within the
 * pixel limit.
 */
#include "export/WriteTextToFile.h"

#include <cmath>

#include "export/FrameClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"

namespace gz {

void WriteTextToFile::describe(TypeInfo<WriteTextToFile>& t) { t.method("saveToFile", &WriteTextToFile::saveToFile); }

void WriteTextToFile::saveToFile() {
    Camera* camera = Camera::main();
    if (!camera) return;
    const double pixels = static_cast<double>(camera->pixelWidth()) * camera->pixelHeight();
    float scale = kScale;
    // Scaling both sides multiplies the pixels by the square of the scale, so ten times fits up to
    // 640,000 screen pixels. A 1080 x 1920 screen has 2,073,600, so its scale drops to the root of
    // 64,000,000 / 2,073,600, about 5.56.
    if (pixels * kScale * kScale > static_cast<double>(kMaxPixels)) {
        scale = static_cast<float>(std::sqrt(static_cast<double>(kMaxPixels) / pixels));
        Log::line("Rendering the text picture at " + std::to_string(scale) + " times the screen, not " +
                  std::to_string(static_cast<int>(kScale)) + ": the frame would not fit in memory");
    }
    const int width = static_cast<int>(static_cast<float>(camera->pixelWidth()) * scale);
    const int height = static_cast<int>(static_cast<float>(camera->pixelHeight()) * scale);
    Ref<Picture> picture = camera->capture(width, height);
    if (!picture) return;
    exporting::writeDataFile(Services::current().files->appDataPath(), kFileName, picture->encodePng(),
                             "the text picture");
    picture->destroy();
    Resources::sweep();
}

}  // namespace gz
