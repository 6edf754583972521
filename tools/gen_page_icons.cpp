// The web page's home-screen icons: the app's accent colour as a full square (browsers cut their
// own mask out of it) with the white camera glyph of the interface icons in the middle.
// Usage: gramzel-gen-page-icons OUT_DIR MaterialIcons-Regular.ttf _variables.scss
#include <cstdio>
#include <string>

#include "glyphs.h"

using namespace assetgen;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR ICON_FONT CODEPOINTS_SCSS\n", argv[0]);
    return 2;
  }
  auto font = Font::open(argv[2]);
  auto codepoints = readIconCodepoints(argv[3]);
  auto glyph = codepoints.find("photo_camera");
  if (!font || glyph == codepoints.end()) {
    std::fprintf(stderr, "icon font or its photo_camera glyph missing\n");
    return 1;
  }
  for (int size : {192, 512}) {
    Canvas c(size, size);
    c.clear(kAccent);
    // The glyph stays inside the middle 60%, the safe zone of a maskable icon.
    int glyphSize = size * 56 / 100;
    float at = (size - glyphSize) / 2.0f;
    if (!font->drawGlyphInEm(c, glyph->second, at, at, glyphSize, kWhite)) return 1;
    std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!c.savePng(path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
