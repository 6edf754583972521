#include "export/FrameClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz::exporting {

ClipGeometry clipGeometry(int frameWidth, int frameHeight, float viewHeight, float aspect, const Vec3& templateSize,
                          float templateY) {
    const float rw = static_cast<float>(frameWidth), rh = static_cast<float>(frameHeight);
    const float fw = templateSize.x / (viewHeight * aspect);
    const float fh = templateSize.y / viewHeight;
    ClipGeometry g;
    g.width = static_cast<int>(fw * rw);
    g.height = static_cast<int>(fh * rh);
    g.offsetX = static_cast<int>((rw - fw * rw) * 0.5f);
    g.offsetY = static_cast<int>((rh - fh * rh) * 0.5f) + static_cast<int>(std::ceil(templateY / viewHeight * rh));
    return g;
}

namespace {

// The template's geometry in a frame of the given size, logged as every clip logs it; none when the
// template covers no pixel of it.
bool geometryFor(int frameWidth, int frameHeight, float viewHeight, float aspect, const SpriteRenderer& background,
                 ClipGeometry& g) {
    const Bounds bounds = background.bounds();
    const float ty = background.transform().position().y;
    std::ostringstream line;
    line << ty;
    Log::line(line.str());
    g = clipGeometry(frameWidth, frameHeight, viewHeight, aspect, bounds.size, ty);
    if (g.width <= 0 || g.height <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        Log::line("Nothing to export: the template covers no pixel of the frame");
        return false;
    }
    return true;
}

// The frame rows the clip reads (rows from the bottom, as pictures store them), edges repeated.
void rowsRead(const ClipGeometry& g, int frameHeight, int& lowest, int& highest) {
    lowest = std::clamp(g.offsetY, 0, frameHeight - 1);
    highest = std::clamp(g.offsetY + g.height - 1, 0, frameHeight - 1);
}

// The clip out of `rows`: the frame's rows from `lowest` up (of a frame `frameHeight` rows high).
Ref<Picture> clipRows(const Picture& rows, int frameHeight, int lowest, const ClipGeometry& g, bool apply) {
    const Picture& frame = rows;
    Ref<Picture> clipped = Picture::createForOverwrite(g.width, g.height, PixelFormat::RGB8);
    clipped->linear = true;
    clipped->filter = FilterMode::Trilinear;
    clipped->wrap = WrapMode::Clamp;

    const int srcBpp = frame.format() == PixelFormat::RGB8 ? 3 : 4;
    const uint8_t* src = frame.raw().data();
    uint8_t* dst = clipped->rawMutable().data();
    // Columns inside the frame copy straight; those beyond either edge repeat the edge pixel.
    const int firstInside = std::clamp(-g.offsetX, 0, g.width);
    const int endInside = std::clamp(frame.width() - g.offsetX, firstInside, g.width);
    for (int i = 0; i < g.height; ++i) {
        const int sy = std::clamp(i + g.offsetY, 0, frameHeight - 1) - lowest;
        const uint8_t* row = src + static_cast<size_t>(sy) * frame.width() * srcBpp;
        uint8_t* out = dst + static_cast<size_t>(i) * g.width * 3;
        auto copyPixel = [&](int j) {
            const uint8_t* p = row + static_cast<size_t>(std::clamp(j + g.offsetX, 0, frame.width() - 1)) * srcBpp;
            std::memcpy(out + static_cast<size_t>(j) * 3, p, 3);
        };
        for (int j = 0; j < firstInside; ++j) copyPixel(j);
        if (srcBpp == 3) {
            std::memcpy(out + static_cast<size_t>(firstInside) * 3,
                        row + static_cast<size_t>(firstInside + g.offsetX) * 3,
                        static_cast<size_t>(endInside - firstInside) * 3);
        } else {
            const uint8_t* p = row + static_cast<size_t>(firstInside + g.offsetX) * 4;
            uint8_t* o = out + static_cast<size_t>(firstInside) * 3;
            for (int j = firstInside; j < endInside; ++j, p += 4, o += 3) {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            }
        }
        for (int j = endInside; j < g.width; ++j) copyPixel(j);
    }
    if (apply) clipped->apply();
    return clipped;
}

}  // namespace

Ref<Picture> clipFrame(const Picture& frame, float viewHeight, float aspect, const SpriteRenderer& background,
                       bool apply) {
    ClipGeometry g;
    if (!geometryFor(frame.width(), frame.height(), viewHeight, aspect, background, g)) return {};
    return clipRows(frame, frame.height(), 0, g, apply);
}

Ref<Picture> captureComposition(const SpriteRenderer& background) {
    Camera* camera = Camera::main();
    if (!camera) {
        Log::line("Nothing to export: the scene has no main camera");
        return {};
    }
    const int width = static_cast<int>(static_cast<float>(camera->engine().screenWidth()) * kFrameScale);
    const int height = static_cast<int>(static_cast<float>(camera->engine().screenHeight()) * kFrameScale);
    // The frame covers the camera's view at the frame's own aspect; only the rows the clip reads
    // are rendered.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    ClipGeometry g;
    if (!geometryFor(width, height, camera->viewHeight(), aspect, background, g)) return {};
    int lowest = 0, highest = 0;
    rowsRead(g, height, lowest, highest);
    Ref<Picture> rows = camera->captureRows(width, height, height - 1 - highest, highest - lowest + 1);
    if (!rows) {
        Log::line("Nothing to export: no renderer");
        return {};
    }
    Ref<Picture> clipped = clipRows(*rows, height, lowest, g, false);
    rows->destroy();
    return clipped;
}

std::string galleryFileName(const std::tm& localTime) {
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &localTime) == 0) stamp[0] = '\0';
    return std::string(stamp) + ".png";
}

bool writeDataFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                   const std::string& what) {
    if (bytes.empty()) {
        Log::line("Couldn't write " + what + ": nothing was encoded");
        return false;
    }
    if (!isPlainFileName(name)) {
        Log::line("Couldn't write " + what + ": \"" + name + "\" is not a file name");
        return false;
    }
    const Files& files = *Services::current().files;
    Status written = files.createDirectory(dir);
    if (written) written = files.writeAllBytes(dir + "/" + name, bytes);
    if (!written) Log::line("Couldn't write " + what + ": " + written.reason());
    return static_cast<bool>(written);
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace gz::exporting
