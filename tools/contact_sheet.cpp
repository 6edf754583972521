// Lays PNGs out on a grid over a backdrop, to look at generated assets in one picture.
// Usage: gramzel-contact-sheet OUT.png CELL COLUMNS dark|light|checker FILE...
#include <spng.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster.h"

using namespace assetgen;

namespace {

// Gives an empty result when the file can't be opened, its header can't be read or its pixels fail
// to decode. The decoder context doesn't close the file it is handed, so each path after the open
// does so itself.
std::optional<Canvas> loadPng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  spng_set_png_file(ctx.get(), f);
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_get_ihdr(ctx.get(), &ihdr) || spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
    std::fclose(f);
    return std::nullopt;
  }
  std::vector<uint8_t> px(size);
  int err = spng_decode_image(ctx.get(), px.data(), size, SPNG_FMT_RGBA8, 0);
  std::fclose(f);
  if (err) return std::nullopt;
  Canvas c(ihdr.width, ihdr.height);
  for (uint32_t y = 0; y < ihdr.height; ++y)
    for (uint32_t x = 0; x < ihdr.width; ++x) {
      // Pixels are row by row at four bytes each: in an image 10 wide, x 3, y 2 starts at byte 92.
      const uint8_t* s = &px[(y * ihdr.width + x) * 4];
      c.blend(x, y, rgb(s[0], s[1], s[2], s[3] / 255.f));
    }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s OUT.png CELL COLUMNS dark|light|checker FILE...\n", argv[0]);
    return 2;
  }
  int cell = std::stoi(argv[2]), cols = std::stoi(argv[3]);
  std::string backdrop = argv[4];
  // Rows round up so that a partly filled last row still counts: 7 files in 3 columns give (7 + 2)
  // / 3 = 3.
  int n = argc - 5, rows = (n + cols - 1) / cols, pad = 8;
  Canvas sheet(cols * (cell + pad) + pad, rows * (cell + pad) + pad);
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      bool check = ((x / 16) + (y / 16)) % 2;
      // Any word other than light or checker gives the dark backdrop.
      Color bg = backdrop == "light"     ? rgb(236, 238, 241)
                 : backdrop == "checker" ? (check ? rgb(90, 90, 96) : rgb(140, 140, 148))
                                         : rgb(20, 25, 32);
      sheet.blend(x, y, bg);
    }
  for (int i = 0; i < n; ++i) {
    auto img = loadPng(argv[5 + i]);
    if (!img) {
      std::fprintf(stderr, "cannot read %s\n", argv[5 + i]);
      // An unreadable file leaves its cell empty, and later images keep their places.
      continue;
    }
    // Finds the smallest whole divisor that fits both sides: 1000x600 in a 256 cell gives 4, as
    // 1000 / 3 is still 333. Smaller images are never enlarged.
    int factor = 1;
    while (img->width() / factor > cell || img->height() / factor > cell) ++factor;
    Canvas small = factor > 1 ? img->downsample(factor) : *img;
    int cx = pad + (i % cols) * (cell + pad), cy = pad + (i / cols) * (cell + pad);
    sheet.draw(small, cx + (cell - small.width()) / 2, cy + (cell - small.height()) / 2);
  }
  return sheet.savePng(argv[1]) ? 0 : 1;
}
