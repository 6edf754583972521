// The photo importer on any bytes: JPEG, PNG or WebP (with EXIF), or a refusal with one log line.
// The size asked for comes from the first byte, so both the scaled and the full-size paths run.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/core/Log.h"
#include "platform/services/ImageImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gz::Log::setQuiet(true);
    if (size < 1) return 0;
    int maxSize = 16 + data[0] * 4;
    auto image = gz::decodeImage(std::span<const uint8_t>(data + 1, size - 1), maxSize);
    if (!image) return 0;
    const auto& img = image.value();
    if (img.width <= 0 || img.height <= 0 || (img.width > maxSize && img.height > maxSize)) std::abort();
    if (img.pixels.size() != size_t(img.width) * size_t(img.height) * 4) std::abort();
    return 0;
}
