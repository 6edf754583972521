/*
 * Draws and measures text and single glyphs with FreeType and copies the resulting bitmaps onto a
 * Canvas. All fonts share one library object, created on first use, and each Font owns one face.
 * The pixel size is state of that face, so the drawing and measuring methods set it again before
 * loading a glyph. Strings are decoded from UTF-8 to code points, which are looked up as glyph
 * indices. A separate reader maps icon names to the code points that such lookups take.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <regex>
#include <vector>

namespace assetgen {
namespace {

// The static is initialised once, so a failed start prints one message and leaves null for later
// calls; Font::open checks for that.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) std::fprintf(stderr, "FreeType failed to start\n");
    return l;
  }();
  return lib;
}

std::vector<char32_t> decodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the count of following bytes: 110 means one, 1110 two,
    // and the remaining non-ASCII values are taken as three.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
    // The mask strips the length bits. For E2 82 AC it leaves 2, and the loop then makes 0x82 and
    // finally 0x20AC.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // The bounds test stops at the end of the string, so a sequence cut short yields the bits read
    // so far.
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

void blitBitmap(Canvas& c, const FT_Bitmap& bm, int left, int top, Color col) {
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      // Expects one coverage byte per pixel. Rows are `pitch` bytes apart, which can be more than
      // `width`.
      float cov = bm.buffer[y * bm.pitch + x] / 255.f;
      if (cov > 0) c.blend(left + static_cast<int>(x), top + static_cast<int>(y), col, cov);
    }
}

}  // namespace

std::optional<Font> Font::open(const std::string& path) {
  FT_Face face = nullptr;
  if (!library() || FT_New_Face(library(), path.c_str(), 0, &face)) {
    std::fprintf(stderr, "cannot open font %s\n", path.c_str());
    return std::nullopt;
  }
  return Font(face);
}

// The source gives up its face, so only one destructor releases it.
Font::Font(Font&& other) noexcept : face_(other.face_) { other.face_ = nullptr; }

Font::~Font() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool Font::drawGlyphInEm(Canvas& c, char32_t codepoint, float left, float top, int size,
                         Color col) {
  FT_Face face = static_cast<FT_Face>(face_);
  FT_Set_Pixel_Sizes(face, 0, size);
  FT_UInt index = FT_Get_Char_Index(face, codepoint);
  // Index 0 means the font lacks the character. Returning here draws nothing and lets the caller
  // tell.
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return false;
  // The em box spans ascender..descender scaled to `size`; icon fonts draw inside exactly that.
  float scale = static_cast<float>(size) / face->units_per_EM;
  // With 1000 units per em, ascender 800, size 48 and top 10, the baseline is 10 + 38.4 = 48.4,
  // drawn at row 48.
  float baseline = top + face->ascender * scale;
  FT_GlyphSlot g = face->glyph;
  // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
  // subtraction.
  blitBitmap(c, g->bitmap, static_cast<int>(std::lround(left)) + g->bitmap_left,
             static_cast<int>(std::lround(baseline)) - g->bitmap_top, col);
  return true;
}

// Returns the distance the pen moved. Characters the font lacks are drawn as its glyph 0, and a
// glyph that fails to load is skipped without moving the pen.
float Font::drawText(Canvas& c, const std::string& utf8, float x, float baseline, int size,
                     Color col) {
  FT_Face face = static_cast<FT_Face>(face_);
  FT_Set_Pixel_Sizes(face, 0, size);
  float pen = x;
  for (char32_t cp : decodeUtf8(utf8)) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    blitBitmap(c, g->bitmap, static_cast<int>(std::lround(pen)) + g->bitmap_left,
               static_cast<int>(std::lround(baseline)) - g->bitmap_top, col);
    // Advances are in 1/64 pixel. The pen keeps its fraction and is rounded only for drawing, so
    // rounding errors do not add up along the line.
    pen += g->advance.x / 64.f;
  }
  return pen - x;
}

TextExtent Font::measure(const std::string& utf8, int size) {
  FT_Face face = static_cast<FT_Face>(face_);
  FT_Set_Pixel_Sizes(face, 0, size);
  TextExtent e;
  for (char32_t cp : decodeUtf8(utf8)) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    // Uses the same light hinting as drawText so the widths agree, but renders nothing because the
    // metrics suffice.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    e.width += g->advance.x / 64.f;
    e.ascent = std::max(e.ascent, g->metrics.horiBearingY / 64.f);
    // The part of the glyph below the baseline: a height of 15 px with 11 above it gives 4.
    // Starting from 0 keeps the result from going negative.
    e.descent = std::max(e.descent, (g->metrics.height - g->metrics.horiBearingY) / 64.f);
  }
  return e;
}

bool Font::hasGlyph(char32_t codepoint) const {
  return FT_Get_Char_Index(static_cast<FT_Face>(face_), codepoint) != 0;
}

std::optional<Canvas> Font::colorGlyph(char32_t codepoint) {
  FT_Face face = static_cast<FT_Face>(face_);
  // Bitmap strikes cannot be scaled to a requested size, so one has to be selected before loading.
  if (FT_HAS_FIXED_SIZES(face)) FT_Select_Size(face, 0);
  FT_UInt index = FT_Get_Char_Index(face, codepoint);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR | FT_LOAD_RENDER)) return std::nullopt;
  const FT_Bitmap& bm = face->glyph->bitmap;
  // A glyph without colour arrives in another pixel mode and is refused, because the loop below
  // reads four bytes per pixel.
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return std::nullopt;
  Canvas c(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  // The strike is premultiplied BGRA, rows from the top: the canvas's own layout but for the order.
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      const unsigned char* p = bm.buffer + y * bm.pitch + x * 4;
      float* d = c.at(static_cast<int>(x), static_cast<int>(y));
      d[0] = p[2] / 255.f;
      d[1] = p[1] / 255.f;
      d[2] = p[0] / 255.f;
      d[3] = p[3] / 255.f;
    }
  return c;
}

// Lines that do not match are skipped, a repeated name keeps its last value, and a file that
// cannot be opened gives an empty map. The hex digits are parsed in base 16, so e5cd becomes
// 0xE5CD.
std::map<std::string, char32_t> readIconCodepoints(const std::string& scssPath) {
  std::map<std::string, char32_t> out;
  std::ifstream in(scssPath);
  std::regex entry(R"re(^\s*"([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]+))re");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, entry))
      out[m[1]] = static_cast<char32_t>(std::stoul(m[2], nullptr, 16));
  return out;
}

}  // namespace assetgen
