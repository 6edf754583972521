/*
 * Turns UTF-8 text into placed glyphs and then into one 8-bit coverage bitmap, with FreeType.
 * load() hands out one shared Font per canonical path; layout() decodes the text, breaks it into
 * lines and places glyphs from unscaled advances and kerning; render() runs layout(), rasterises
 * the glyphs and adds them into a bitmap cropped to the ink. Advances and glyph bitmaps are cached
 * in the font's Face. Once that Face is released, metrics come back as zero and glyphs as empty.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"

namespace gz {

// ---------------------------------------------------------------------------------------------
// UTF-8

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so this capacity is never exceeded.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        // Narrowing the second byte is enough to shut out overlong forms, surrogates and values
        // beyond U+10FFFF; later bytes use the full range.
        unsigned char lo = 0x80, hi = 0xbf;  // allowed range of the second byte
        if (b >= 0xc2 && b <= 0xdf)
            length = 2, cp = b & 0x1f;
        else if (b >= 0xe0 && b <= 0xef) {
            length = 3, cp = b & 0x0f;
            if (b == 0xe0)
                lo = 0xa0;  // overlong
            else if (b == 0xed)
                hi = 0x9f;  // surrogates
        } else if (b >= 0xf0 && b <= 0xf4) {
            length = 4, cp = b & 0x07;
            if (b == 0xf0)
                lo = 0x90;  // overlong
            else if (b == 0xf4)
                hi = 0x8f;  // beyond U+10FFFF
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence: one U+FFFD
            // for each byte.
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (int k = 1; k < length; ++k, ++j) {
            unsigned char c = j < n ? s[j] : 0;
            unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xbf;
            if (j >= n || c < min || c > max) break;
            cp = (cp << 6) | (c & 0x3f);
        }
        // E2 82 AC gives 2, then 0x82, then U+20AC. E2 82 41 stops at 41, so it yields one U+FFFD
        // and decoding resumes at the letter A.
        if (j - i == size_t(length))
            out.push_back(cp);
        else
            out.push_back(0xfffd);  // the valid prefix is the ill-formed part; resume after it
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Initialised on first use. A failure is remembered as null, which load() reports as an error.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Live fonts by path; a font leaves when it is destroyed.
std::map<std::string, Font*>& fontsByPath() {
    static std::map<std::string, Font*> fonts;
    return fonts;
}

// Different spellings of one path, such as a/../f.ttf and f.ttf, get the same key. If resolving
// fails, the path as given is the key.
std::string cacheKey(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// FreeType sizes are in 64ths of a pixel: 12.5 px becomes 800. The floor of 1 keeps zero and
// negative sizes out.
inline FT_F26Dot6 to26Dot6(float sizePx) { return std::max<FT_F26Dot6>(1, std::lround(sizePx * 64.0f)); }

// The places where a line may wrap. A no-break space is not among them, so it holds its words
// together.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

}  // namespace

// Owns the FreeType face. `advanceUnits` is in font units and serves every size; `glyphs` is keyed
// by glyph and size. `currentSize` mirrors the size last set on the face, 0 meaning none yet.
// render() keeps pointers into `glyphs`, which stay good while entries are added but not when they
// are cleared.
struct Font::Face {
    FT_Face face = nullptr;
    FT_F26Dot6 currentSize = 0;
    std::unordered_map<uint32_t, int32_t> advanceUnits;
    std::unordered_map<uint64_t, Glyph> glyphs;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

struct Font::Glyph {
    std::vector<uint8_t> bitmap;
    int width = 0, rows = 0;
    int left = 0, top = 0;  // bitmap corner from the pen: right, and up from the baseline
};

Font::Font(std::string path, std::unique_ptr<Face> face) : path_(std::move(path)), face_(std::move(face)) {}

Font::~Font() = default;

// Searches by pointer because the map's key is the canonical path, while the font was given the
// path as passed in. Leaving the entry would let load() hand out a destroyed font.
void Font::onDestroyResource() {
    auto& fonts = fontsByPath();
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (it->second == this) {
            fonts.erase(it);
            break;
        }
    }
    face_.reset();
}

// Returns null on failure and stores nothing then, so a later call tries the file again.
Ref<Font> Font::load(const std::string& path) {
    const std::string key = cacheKey(path);
    auto& fonts = fontsByPath();
    if (auto it = fonts.find(key); it != fonts.end()) return Ref<Font>(it->second);

    FT_Library lib = library();
    auto face = std::make_unique<Face>();
    FT_Error err = lib ? FT_New_Face(lib, path.c_str(), 0, &face->face) : FT_Err_Cannot_Open_Resource;
    if (err != 0 || !face->face) {
        face->face = nullptr;
        Log::engine("Font: cannot load \"" + path + "\" (FreeType error " + std::to_string(err) + ")");
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face)) {
        Log::engine("Font: \"" + path + "\" has no scalable outlines");
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    Ref<Font> font = Resources::create<Font>(path, std::move(face));
    font->retained = true;  // loaded from a file: kept like the other file assets
    // A plain pointer, which does not keep the font alive; onDestroyResource() removes it.
    fonts[key] = font.get();
    return font;
}

std::string Font::familyName() const { return face_ && face_->face->family_name ? face_->face->family_name : ""; }

bool Font::hasGlyph(char32_t c) const { return face_ && FT_Get_Char_Index(face_->face, c) != 0; }

// Scales the cached font units: 500 units of 1000 per em at 20 px is 10 px. A failed lookup stays
// cached as 0.
float Font::advanceOfGlyph(uint32_t glyph, float sizePx) {
    if (!face_) return 0;
    auto [it, added] = face_->advanceUnits.try_emplace(glyph, 0);
    if (added) {
        FT_Fixed units = 0;
        if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &units) == 0) it->second = int32_t(units);
    }
    return float(it->second) * sizePx / float(face_->face->units_per_EM);
}

// In pixels, usually negative for pairs that move closer. Glyph 0, the missing glyph, is never
// kerned.
float Font::kerning(uint32_t left, uint32_t right, float sizePx) {
    if (!face_ || !FT_HAS_KERNING(face_->face) || left == 0 || right == 0) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_->face, left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0;
    return float(delta.x) * sizePx / float(face_->face->units_per_EM);
}

float Font::advance(char32_t c, float sizePx) {
    if (!face_) return 0;
    return advanceOfGlyph(FT_Get_Char_Index(face_->face, c), sizePx);
}

float Font::lineHeight(float sizePx) {
    return face_ ? float(face_->face->height) * sizePx / float(face_->face->units_per_EM) : 0;
}

float Font::ascender(float sizePx) {
    return face_ ? float(face_->face->ascender) * sizePx / float(face_->face->units_per_EM) : 0;
}

// Negative for the usual font, since FreeType measures it upwards from the baseline.
float Font::descender(float sizePx) {
    return face_ ? float(face_->face->descender) * sizePx / float(face_->face->units_per_EM) : 0;
}

// The reference points into the cache. The entry is made before rasterising, so a glyph that fails
// stays cached as empty and is not tried again.
const Font::Glyph& Font::glyphBitmap(uint32_t glyph, float sizePx) {
    static const Glyph none;
    if (!face_) return none;
    const FT_F26Dot6 size = to26Dot6(sizePx);
    // Glyph in the high half, size in the low half; sizes that round to the same 64th share a
    // bitmap.
    const uint64_t key = uint64_t(glyph) << 32 | uint64_t(size);
    if (auto it = face_->glyphs.find(key); it != face_->glyphs.end()) return it->second;

    Glyph& g = face_->glyphs[key];
    FT_Face f = face_->face;
    // The size is state of the face, so it is set only when it differs. At 72 dpi a point is a
    // pixel.
    if (face_->currentSize != size) {
        if (FT_Set_Char_Size(f, 0, size, 72, 72) != 0) return g;
        face_->currentSize = size;
    }
    // Light hinting moves outlines only vertically, so the unhinted advances still fit the ink.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_TARGET_LIGHT) != 0) return g;
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_LIGHT) != 0) return g;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    g.bitmap.resize(size_t(g.width) * g.rows);
    // The next glyph loaded overwrites FreeType's buffer, hence the copy, packed without row
    // padding. With a negative pitch rows are read from the last: of 10 rows, y = 0 takes row 9.
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.pitch >= 0 ? bm.buffer + y * bm.pitch : bm.buffer + (g.rows - 1 - y) * -bm.pitch;
        std::copy(row, row + g.width, g.bitmap.begin() + size_t(y) * g.width);
    }
    return g;
}

TextLayout Font::layout(std::string_view utf8, const TextLayoutOptions& o) {
    TextLayout out;
    const float size = o.sizePx;
    const std::u32string text = decodeUtf8(utf8);
    std::vector<uint32_t> glyphIds(text.size());
    std::vector<float> advances(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        glyphIds[i] = face_ ? FT_Get_Char_Index(face_->face, text[i]) : 0;
        advances[i] = text[i] == '\n' ? 0 : advanceOfGlyph(glyphIds[i], size);
    }
    // Kerning counts only between glyphs inside the range, as in the pen loop below, so a line's
    // first glyph is not kerned against the line before.
    auto widthOf = [&](size_t from, size_t to) {
        float w = 0;
        for (size_t i = from; i < to; ++i)
            w += advances[i] + (i > from ? kerning(glyphIds[i - 1], glyphIds[i], size) : 0);
        return w;
    };

    // Lines as ranges of the text: [begin, end) shown, `width` excluding spaces dropped at a wrap.
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    const bool wrap = o.wrap && o.boxWidth > 0;
    size_t paragraph = 0;
    // One paragraph per pass, each adding at least one range. Empty text gives one empty line and
    // a trailing newline adds another, so `ranges` is never empty.
    while (true) {
        size_t end = paragraph;
        while (end < text.size() && text[end] != '\n') ++end;
        if (!wrap) {
            ranges.push_back({paragraph, end});
        } else {
            size_t lineBegin = paragraph, i = paragraph;
            while (true) {
                // Greedy: take words while they fit; the spaces before a wrapped word are dropped.
                size_t lineEnd = lineBegin;  // end of the last word that fits
                i = lineBegin;
                while (i < end) {
                    size_t wordEnd = i;
                    while (wordEnd < end && isSpace(text[wordEnd])) ++wordEnd;
                    while (wordEnd < end && !isSpace(text[wordEnd])) ++wordEnd;
                    // With every character 10 wide and a box of 55, "aa bb cc" measures 20, 50,
                    // then 80: the line ends after "bb" and the next starts at "cc".
                    if (widthOf(lineBegin, wordEnd) > o.boxWidth && lineEnd > lineBegin) break;
                    if (widthOf(lineBegin, wordEnd) > o.boxWidth) {
                        // A word alone wider than the box: as many characters as fit, at least one.
                        size_t k = lineBegin + 1;
                        while (k < wordEnd && widthOf(lineBegin, k + 1) <= o.boxWidth) ++k;
                        // At least one character is taken, so the loop advances even in a box
                        // narrower than a glyph.
                        lineEnd = k;
                        break;
                    }
                    lineEnd = i = wordEnd;
                }
                // The paragraph's last line keeps its trailing spaces, and they count in its
                // width.
                if (lineEnd >= end) {
                    ranges.push_back({lineBegin, end});
                    break;
                }
                size_t shown = lineEnd;
                while (shown > lineBegin && isSpace(text[shown - 1])) --shown;
                ranges.push_back({lineBegin, shown});
                lineBegin = lineEnd;
                while (lineBegin < end && isSpace(text[lineBegin])) ++lineBegin;
                // Only spaces were left after the wrap, so no blank line follows.
                if (lineBegin >= end) break;
            }
        }
        if (end >= text.size()) break;
        paragraph = end + 1;
    }

    const float lh = lineHeight(size), pitch = lh * o.lineSpacing, asc = ascender(size);
    // Spacing applies between lines only: three lines of 20 at spacing 1.5 make 20 + 2 * 30 = 80.
    // Taller text than the box gives a negative `top` for Middle and Bottom.
    const float height = lh + pitch * float(ranges.size() - 1);
    float top = 0;
    if (o.v == TextLayoutOptions::VAlign::Middle)
        top = (o.boxHeight - height) * 0.5f;
    else if (o.v == TextLayoutOptions::VAlign::Bottom)
        top = o.boxHeight - height;

    float widest = 0, left = 0;
    for (size_t l = 0; l < ranges.size(); ++l) {
        const Range& r = ranges[l];
        TextLine line;
        line.width = widthOf(r.begin, r.end);
        // Also holds without a box: at width 0, a centred line of 20 starts at -10 and a
        // right-aligned one at -20.
        if (o.h == TextLayoutOptions::HAlign::Center)
            line.x = (o.boxWidth - line.width) * 0.5f;
        else if (o.h == TextLayoutOptions::HAlign::Right)
            line.x = o.boxWidth - line.width;
        line.top = top + pitch * float(l);
        line.baseline = line.top + asc;
        line.first = out.glyphs.size();
        float pen = line.x;
        for (size_t i = r.begin; i < r.end; ++i) {
            if (i > r.begin) pen += kerning(glyphIds[i - 1], glyphIds[i], size);
            out.glyphs.push_back({text[i], glyphIds[i], {pen, line.baseline}, advances[i]});
            pen += advances[i];
        }
        line.count = out.glyphs.size() - line.first;
        // Seeded from the first line, as the initial 0 would beat any positive x.
        left = l == 0 ? line.x : std::min(left, line.x);
        widest = std::max(widest, line.width);
        out.lines.push_back(line);
    }
    out.origin = {left, top};
    out.size = {widest, height};
    return out;
}

Vec2 Font::measure(std::string_view utf8, const TextLayoutOptions& options) { return layout(utf8, options).size; }

TextBitmap Font::render(std::string_view utf8, const TextLayoutOptions& options) {
    TextBitmap out;
    // Must come before any glyph is placed, because `placed` points into this cache.
    if (face_ && face_->glyphs.size() > 8192) face_->glyphs.clear();  // text of many sizes: start afresh
    const TextLayout lay = layout(utf8, options);
    struct Placed {
        const Glyph* glyph;
        int x, y;  // bitmap top-left in box pixels
    };
    std::vector<Placed> placed;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const PlacedGlyph& pg : lay.glyphs) {
        if (pg.codepoint < 0x20 || isSpace(pg.codepoint)) continue;  // controls draw nothing, only advance
        const Glyph& g = glyphBitmap(pg.glyph, options.sizePx);
        if (g.width == 0 || g.rows == 0) continue;
        // Glyphs land on whole pixels, so one bitmap serves every position: pen 10.6 with left 1
        // gives 12, baseline 20.2 with top 9 gives 11.
        int gx = int(std::lround(pg.origin.x)) + g.left, gy = int(std::lround(pg.origin.y)) - g.top;
        placed.push_back({&g, gx, gy});
        x0 = std::min(x0, gx), y0 = std::min(y0, gy);
        x1 = std::max(x1, gx + g.width), y1 = std::max(y1, gy + g.rows);
    }
    // No ink, as for spaces alone: the bounds still hold their start values and must not be used.
    if (placed.empty()) return out;
    // A clear border keeps bilinear sampling with clamped edges from smearing the outermost ink.
    out.offsetX = x0 - 1;
    out.offsetY = y0 - 1;
    // One clear pixel on each side: ink from 3 to 10 gives offset 2 and width 9.
    out.width = x1 - x0 + 2;
    out.height = y1 - y0 + 2;
    // Rounded up to a multiple of 4, so 9 becomes 12; the compositor copies coverage rows with
    // other strides before drawing.
    out.stride = (out.width + 3) & ~3;
    out.coverage.assign(size_t(out.stride) * out.height, 0);
    for (const Placed& p : placed) {
        for (int y = 0; y < p.glyph->rows; ++y) {
            uint8_t* dst = out.coverage.data() + size_t(p.y - out.offsetY + y) * out.stride + (p.x - out.offsetX);
            const uint8_t* src = p.glyph->bitmap.data() + size_t(y) * p.glyph->width;
            // Overlapping glyphs add up and stop at full coverage: 200 + 100 gives 255, where a
            // plain byte would wrap to 44.
            for (int x = 0; x < p.glyph->width; ++x) dst[x] = uint8_t(std::min(255, dst[x] + src[x]));
        }
    }
    return out;
}

}  // namespace gz
