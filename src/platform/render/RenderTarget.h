#pragma once
// An offscreen colour buffer a camera renders into, with read-back into a picture.

#include <vector>

#include "platform/render/Picture.h"

namespace gz {

class RenderTarget : public Resource {
public:
    static Ref<RenderTarget> create(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied ARGB32, rows from the top.
    std::vector<uint32_t>& pixels() { return pixels_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // Copies the area `source` (pixels from the lower-left) into `dst` at (dx, dy), un-premultiplied;
    // parts outside either buffer are skipped. Call dst.apply() afterwards to show it.
    void readPixels(Picture& dst, const Rect& source, int dx, int dy) const;

    // The target reads go to, as the phone's engine has one "active" target.
    static RenderTarget* active();
    static void setActive(RenderTarget* target);

    const char* typeName() const override { return "RenderTarget"; }

protected:
    RenderTarget(int w, int h) : width_(w), height_(h), pixels_(static_cast<size_t>(w) * h, 0) {}
    void onDestroyResource() override { std::vector<uint32_t>().swap(pixels_); }

private:
    friend class Resources;
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Straight-alpha 8-bit colour of a premultiplied ARGB32 pixel.
Color32 unpremultiply(uint32_t argb);

}  // namespace gz
