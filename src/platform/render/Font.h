#pragma once
// Font: a font file read with FreeType; glyph metrics, a glyph cache keyed by glyph and pixel size,
// and text layout into 8-bit coverage bitmaps that the compositor fills with a colour.
//
// Layout coordinates are pixels from the top-left corner of the layout box, y down. Advances are the
// font's own (unhinted) ones, so widths scale exactly with the size; glyph bitmaps are placed on
// whole pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resource.h"

namespace gz {

// Each ill-formed sequence (stray continuation, truncated, overlong, surrogate, beyond U+10FFFF)
// becomes one U+FFFD per maximal ill-formed part, as Unicode recommends; nothing is dropped.
std::u32string decodeUtf8(std::string_view text);

struct TextLayoutOptions {
    float sizePx = 16;
    enum class HAlign { Left, Center, Right } h = HAlign::Left;
    enum class VAlign { Top, Middle, Bottom } v = VAlign::Top;
    // Breaks lines at spaces to stay within boxWidth; a word wider than the box is broken between
    // characters. Without wrap, lines overflow the box. '\n' always breaks.
    bool wrap = false;
    float boxWidth = 0, boxHeight = 0;
    float lineSpacing = 1;  // multiplies the distance between baselines
};

struct PlacedGlyph {
    char32_t codepoint;
    uint32_t glyph;  // index in the font; 0 = missing
    Vec2 origin;     // pen position on the baseline
    float advance;
};

struct TextLine {
    size_t first = 0, count = 0;  // range in TextLayout::glyphs
    float x = 0, width = 0;       // left end and width (trailing spaces of a wrapped line excluded)
    float top = 0, baseline = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;  // at least one, also for empty text
    Vec2 origin;                  // top-left of the laid-out text
    Vec2 size;                    // widest line, lines x line distance (the last line counts one line height)
};

// Coverage rows from the top; `stride` is a multiple of 4 so the compositor uses it in place. The
// bitmap holds the ink with one clear pixel around it; (offsetX, offsetY) is its top-left corner
// relative to the layout box's top-left corner, and may be negative when text overflows.
struct TextBitmap {
    std::vector<uint8_t> coverage;
    int width = 0, height = 0, stride = 0;
    int offsetX = 0, offsetY = 0;
    bool empty() const { return width == 0 || height == 0; }
};

class Font : public Resource {
public:
    // The same path gives the same Font while it lives; failures give none and a log line.
    static Ref<Font> load(const std::string& path);

    const std::string& path() const { return path_; }
    std::string familyName() const;
    bool hasGlyph(char32_t c) const;

    // Metrics in pixels at a size in pixels per em. A character the font lacks measures as the
    // font's missing-glyph box.
    float advance(char32_t c, float sizePx);
    float lineHeight(float sizePx);
    float ascender(float sizePx);
    float descender(float sizePx);  // below the baseline, negative

    TextLayout layout(std::string_view utf8, const TextLayoutOptions& options);
    Vec2 measure(std::string_view utf8, const TextLayoutOptions& options);
    TextBitmap render(std::string_view utf8, const TextLayoutOptions& options);

    const char* typeName() const override { return "Font"; }

protected:
    struct Face;
    Font(std::string path, std::unique_ptr<Face> face);
    ~Font() override;
    void onDestroyResource() override;

private:
    friend class Resources;
    struct Glyph;
    const Glyph& glyphBitmap(uint32_t glyph, float sizePx);
    float advanceOfGlyph(uint32_t glyph, float sizePx);
    float kerning(uint32_t left, uint32_t right, float sizePx);

    std::string path_;
    std::unique_ptr<Face> face_;
};

}  // namespace gz
