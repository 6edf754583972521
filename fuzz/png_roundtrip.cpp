// PNG both ways: arbitrary bytes through the decoder, and a picture made from the bytes through the
// encoder and back, which must give the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/render/Picture.h"

// Decodes the input as it stands, then uses the same bytes as the size, format and pixels of a
// picture that must survive encoding and decoding; a mismatch aborts, which the fuzzer reports as
// a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gz::Log::setQuiet(true);
    { auto any = gz::Picture::decodePng(std::span<const uint8_t>(data, size)); }
    // Sweeps on each return below, after the pictures declared later have gone out of scope.
    struct Sweep {
        ~Sweep() { gz::Resources::sweep(); }
    } sweepAtEnd;
    if (size < 3) return 0;
    int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
    bool rgb = data[2] & 1;
    auto format = rgb ? gz::PixelFormat::RGB8 : gz::PixelFormat::RGBA8;
    auto pic = gz::Picture::create(w, h, format);
    auto pixels = pic->getPixels32();
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t b[4] = {0, 0, 0, 255};
        // Short input is reused from its start: with 10 bytes, pixel 1 takes bytes 7, 8, 9 and 0.
        for (int c = 0; c < 4; ++c) b[c] = data[(3 + i * 4 + c) % size];
        if (rgb) b[3] = 255;
        pixels[i] = {b[0], b[1], b[2], b[3]};
    }
    pic->setPixels32(pixels);
    pic->apply();
    auto png = pic->encodePng();
    auto back = gz::Picture::decodePng(png, nullptr, rgb);
    if (!back || back->width() != w || back->height() != h) std::abort();
    auto got = back->getPixels32();
    if (got.size() != pixels.size()) std::abort();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::memcmp(&got[i], &pixels[i], 4) != 0) std::abort();
    return 0;
}
