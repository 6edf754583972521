// FreeType glyphs and text for the asset generators.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "raster.h"

namespace assetgen {

struct TextExtent {
  float width = 0;    // advance of the whole line, pixels
  float ascent = 0;   // above the baseline
  float descent = 0;  // below the baseline, positive
};

class Font {
 public:
  static std::optional<Font> open(const std::string& path);
  Font(Font&& other) noexcept;
  Font& operator=(Font&&) = delete;
  ~Font();

  // Draws one code point with its em box placed at (left, top) and `size` pixels tall.
  bool drawGlyphInEm(Canvas& c, char32_t codepoint, float left, float top, int size, Color col);
  // Draws a UTF-8 line; `x` is the pen start, `baseline` the baseline, both in pixels.
  float drawText(Canvas& c, const std::string& utf8, float x, float baseline, int size, Color col);
  TextExtent measure(const std::string& utf8, int size);
  bool hasGlyph(char32_t codepoint) const;
  // A colour glyph (colour bitmap strikes, as colour emoji fonts carry) at the font's first strike
  // size; none when the font has no colour glyph for the code point.
  std::optional<Canvas> colorGlyph(char32_t codepoint);

 private:
  explicit Font(void* face) : face_(face) {}
  void* face_;  // FT_Face; kept opaque so callers need no FreeType headers
};

// The icon font package's scss map, which lists every icon as `"name": hex,`.
std::map<std::string, char32_t> readIconCodepoints(const std::string& scssPath);

}  // namespace assetgen
