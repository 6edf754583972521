// The framing screen's pictures: one ratio menu icon per aspect ratio, showing the ratio's shape
// above its name, in a plain and a chosen (orange) variant; and the callout its hints sit in.
// Usage: gramzel-gen-framing OUT_DIR DejaVuSans-Bold.ttf
#include <cstdio>
#include <string>

#include "glyphs.h"
#include "manifest.h"
#include "style.h"

using namespace assetgen;
using namespace assetgen::style;

namespace {

struct Ratio {
  const char* id;    // the menu entry's name
  const char* file;  // ':' is no file-name character
  int w, h;
};

constexpr Ratio kRatios[] = {
    {"16:9", "16x9", 16, 9}, {"3:2", "3x2", 3, 2}, {"4:3", "4x3", 4, 3},
    {"5:4", "5x4", 5, 4},    {"1:1", "1x1", 1, 1}, {"4:5", "4x5", 4, 5},
    {"3:4", "3x4", 3, 4},    {"2:3", "2x3", 2, 3}, {"9:16", "9x16", 9, 16},
};

constexpr int kWidth = 168, kHeight = 208;
constexpr float kShapeBox = 104;  // longer side of every shape, as the frame's longer side is fixed
constexpr float kShapeCentreY = 76;

Canvas icon(Font& font, const Ratio& r, bool chosen) {
  Canvas c(kWidth, kHeight);
  if (chosen) {
    // A chip behind the chosen entry, so it reads as picked even at a glance.
    raisedRoundRect(c, 4, 4, kWidth - 4, kHeight - 4, 28, rgb(44, 54, 68, 0.92f),
                    rgb(26, 32, 42, 0.92f), 0.12f, 0);
    roundRectOutline(c, 4, 4, kWidth - 4, kHeight - 4, 28, 4.f, kAccent);
  }
  float hw = kShapeBox / 2, hh = kShapeBox / 2;
  if (r.w > r.h)
    hh = hw * r.h / r.w;
  else
    hw = hh * r.w / r.h;
  const Vec centre{kWidth / 2.f, kShapeCentreY};
  const Vec half{hw, hh};
  const Color fill = chosen ? withAlpha(kAccent, 0.9f) : rgb(255, 255, 255, 0.14f);
  fillShape(c, centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh,
            [&](Vec p) { return sdf::box(p, centre, half, 6); }, fill);
  fillShape(c, centre.x - hw - 1, centre.y - hh - 1, centre.x + hw + 1, centre.y + hh + 1, [&](Vec p) {
    float d = sdf::box(p, centre, half, 6);
    return std::fabs(d + 2.5f) - 2.5f;
  }, chosen ? kWhite : rgb(255, 255, 255, 0.85f));

  const int size = 40;
  const TextExtent e = font.measure(r.id, size);
  font.drawText(c, r.id, (kWidth - e.width) / 2, 176, size, chosen ? kWhite : rgb(255, 255, 255, 0.78f));
  return c;
}

// A hint callout: a raised dark panel with an accent rim and a pointer under its middle (`down`) or
// over it.
Canvas hintBubble(bool down) {
  const int w = 880, body = 300, tip = 40, margin = 24;
  Canvas c(w + 2 * margin, body + tip + 2 * margin);
  Canvas shape(c.width(), c.height());
  const float top = margin + (down ? 0 : tip), bottom = top + body;
  const Vec centre{c.width() / 2.f, (top + bottom) / 2};
  const float tipBase = down ? bottom - 2 : top + 2, tipEnd = down ? bottom + tip : top - tip;
  auto outlineSdf = [&](Vec p) {
    float box = sdf::box(p, centre, {w / 2.f, body / 2.f}, 44);
    float pointer = sdf::polygon(p, {{centre.x - 38, tipBase}, {centre.x + 38, tipBase}, {centre.x, tipEnd}});
    return sdf::unite(box, pointer);
  };
  fillShape(shape, 0, 0, c.width(), c.height(), outlineSdf, kWhite);
  dropShadow(c, shape, 0, 8, 16, rgb(0, 0, 0, 0.55f));
  paint(c, 0, 0, c.width(), c.height(), outlineSdf, [&](Vec p, float d) {
    float t = clamp01((p.y - top) / body);
    Color col = mix(withAlpha(kPanelTop, 0.97f), withAlpha(kPanel, 0.97f), t);
    return mix(col, kAccent, smoothstep(-5.f, -2.f, d));
  });
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR BOLD_FONT\n", argv[0]);
    return 2;
  }
  auto font = Font::open(argv[2]);
  if (!font) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  Manifest m(argv[1], "framing");
  for (const Ratio& r : kRatios) {
    const std::string base = std::string("ratios/") + r.file;
    m.save(icon(*font, r, false), base + ".png",
           std::string("ratio menu entry \"") + r.id + "\": the frame's shape and its name");
    m.save(icon(*font, r, true), base + "_selected.png",
           std::string("ratio menu entry \"") + r.id + "\", chosen: orange shape on a ringed chip");
  }
  m.save(hintBubble(true), "framing/hint_bubble_down.png",
         "hint callout, body 880x300 (4.4x1.5 units) with a pointer under its middle");
  m.save(hintBubble(false), "framing/hint_bubble_up.png",
         "hint callout, body 880x300 (4.4x1.5 units) with a pointer over its middle");
  return m.finish();
}
