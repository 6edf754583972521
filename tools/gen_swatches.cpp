// Colour swatches for the workspace's colour sub-panel: a disc of one solid colour with a thin
// light rim. Items read a swatch's colour from its centre pixel, so the centre is exactly the
// colour. File names are the swatch ids. Usage: gramzel-gen-swatches OUT_DIR
#include <cstdio>
#include <string>
#include <vector>

#include "manifest.h"

using namespace assetgen;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  struct Swatch {
    const char* id;
    Color colour;
    const char* name;
  };
  const std::vector<Swatch> swatches = {
      {"color1", rgb(255, 255, 255), "white"},     {"color2", rgb(20, 20, 24), "near black"},
      {"color3", rgb(230, 57, 70), "red"},         {"color4", rgb(244, 85, 27), "orange"},
      {"color5", rgb(255, 201, 60), "yellow"},     {"color6", rgb(92, 184, 92), "green"},
      {"color7", rgb(38, 166, 154), "teal"},       {"color8", rgb(66, 133, 244), "blue"},
      {"color9", rgb(149, 98, 214), "purple"},     {"color10", rgb(255, 128, 171), "pink"},
      {"color11", rgb(160, 206, 240), "baby blue"}, {"color12", rgb(248, 196, 210), "baby pink"},
  };
  Manifest m(argv[1], "swatches");
  constexpr int kSize = 128;
  const Vec centre{kSize / 2.f, kSize / 2.f};
  for (const Swatch& s : swatches) {
    Canvas c(kSize, kSize);
    c.clear({0, 0, 0, 0});
    fillShape(c, 0, 0, kSize, kSize, [&](Vec p) { return sdf::circle(p, centre, 60); }, rgb(235, 240, 245, 0.9f));
    fillShape(c, 0, 0, kSize, kSize, [&](Vec p) { return sdf::circle(p, centre, 54); }, s.colour);
    m.save(c, std::string("swatches/") + s.id + ".png", std::string("colour swatch: ") + s.name);
  }
  return m.finish();
}
