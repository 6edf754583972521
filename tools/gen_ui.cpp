// Buttons, panels, bars, slider parts and the app background.
// Usage: gramzel-gen-ui OUT_DIR
#include <cstdio>
#include <string>

#include "manifest.h"
#include "style.h"

using namespace assetgen;
using namespace assetgen::style;

namespace {

// The wide primary and secondary buttons share this, so at 160 px height both get a radius of 160
// * 0.18 = 28.8 px.
constexpr float kCornerRatio = 0.18f;

// Both states have the same size and corner radius, so swapping the images on a press moves no
// edge; only the colours and the first strength value change.
Canvas primaryWide(bool pressed) {
  Canvas c(720, 160);
  Color top = pressed ? kAccentDark : kAccentLight, bottom = pressed ? scaled(kAccentDark, 0.9f)
                                                                      : kAccentDark;
  // The idle state overwrites both colours chosen above, so those count only when `pressed` is
  // true.
  if (!pressed) top = mix(kAccentLight, kAccent, 0.35f), bottom = mix(kAccent, kAccentDark, 0.6f);
  raisedRoundRect(c, 0, 0, 720, 160, 160 * kCornerRatio, top, bottom, pressed ? 0.1f : 0.4f, 0.25f);
  return c;
}

// A radius of 96 is half of 192, which turns the rounded rectangle into a circle. The colours
// repeat those of primaryWide and have to be changed together with them.
Canvas primaryRound(bool pressed) {
  Canvas c(192, 192);
  raisedRoundRect(c, 0, 0, 192, 192, 96,
                  pressed ? kAccentDark : mix(kAccentLight, kAccent, 0.35f),
                  pressed ? scaled(kAccentDark, 0.9f) : mix(kAccent, kAccentDark, 0.6f),
                  pressed ? 0.1f : 0.4f, 0.25f);
  return c;
}

// Both gradient ends carry alpha 0.78, so whatever lies behind the button shows through. The
// outline comes second because it must lie over the fill.
Canvas secondary(int w, int h, float radius) {
  Canvas c(w, h);
  raisedRoundRect(c, 0, 0, w, h, radius, rgb(40, 49, 62, 0.78f), rgb(24, 30, 39, 0.78f), 0.12f, 0);
  roundRectOutline(c, 0, 0, w, h, radius, 2.f, kOutline);
  return c;
}

// Pop-up body 900x1100 inside a 40 px margin that holds its soft shadow.
Canvas panel() {
  // The canvas becomes 980x1180 with the body in its centre. The manifest text in main repeats
  // these numbers, so change both together.
  const int margin = 40, w = 900, h = 1100;
  Canvas c(w + 2 * margin, h + 2 * margin);
  // The body gets a canvas of its own because dropShadow builds the shadow from the alpha of the
  // finished shape.
  Canvas body(c.width(), c.height());
  float r = 56;
  raisedRoundRect(body, margin, margin, margin + w, margin + h, r, withAlpha(kPanelTop, 0.97f),
                  withAlpha(kPanel, 0.97f), 0.10f, 0);
  roundRectOutline(body, margin, margin, margin + w, margin + h, r, 1.5f, rgb(255, 255, 255, 0.09f));
  // A faint accent line under the title area ties pop-ups to the primary colour.
  fillShape(body, margin + 80, margin + 150, margin + w - 80, margin + 154,
            [&](Vec p) { return sdf::box(p, {margin + w / 2.f, margin + 152.f}, {w / 2.f - 80, 2}, 2); },
            withAlpha(kAccent, 0.55f));
  // The shadow has to reach `c` before the body does, or it would darken the panel itself.
  dropShadow(c, body, 0, 14, 28, rgb(0, 0, 0, 0.6f));
  c.draw(body, 0, 0);
  return c;
}

// A full-width bar: `shadowUp` puts the shadow above (bottom bar) instead of below (top bar).
Canvas toolbar(bool shadowUp) {
  // Either variant is 1080x216; only the first body row differs, 24 for the bottom bar and 0 for
  // the top bar.
  const int w = 1080, body = 192, shadow = 24;
  Canvas c(w, body + shadow);
  int y0 = shadowUp ? shadow : 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < w; ++x) {
      if (y >= y0 && y < y0 + body) {
        float t = static_cast<float>(y - y0) / body;
        // The ramp is flipped between the variants so that the lighter colour is on the edge
        // facing the content: the first body row of the bottom bar, the last of the top bar.
        Color col = mix(rgb(28, 35, 45), rgb(16, 21, 28), shadowUp ? t : 1 - t);
        col = mix(col, kWhite, 0.012f * grain(x, y, 7));
        // Set after the mixes, so the body has alpha 0.94 whatever they left in the colour.
        col.a = 0.94f;
        c.blend(x, y, col);
      } else {
        // Distance from the body in rows. It runs from 24 down to 1 above a bottom bar and from 0
        // up to 23 below a top bar.
        float dist = shadowUp ? static_cast<float>(y0 - y) : static_cast<float>(y - y0 - body);
        // Squaring makes the shadow fall off fast near the body and end softly. At distance 0
        // alpha is 0.35, at 12 it is 0.0875 and at 24 it is 0.
        float a = 0.35f * std::pow(1 - dist / shadow, 2.f);
        c.blend(x, y, rgb(0, 0, 0, a));
      }
    }
  // Hairline on the edge that faces the content.
  int line = shadowUp ? y0 : y0 + body - 2;
  // The two rows lie inside the body, 24 and 25 for the bottom bar or 190 and 191 for the top bar,
  // so the line adds no height.
  for (int y = line; y < line + 2; ++y)
    for (int x = 0; x < w; ++x) c.blend(x, y, rgb(255, 255, 255, 0.10f));
  return c;
}

// Radius 96 is half the side, so fill and rim are both circles; they need the same rectangle and
// radius to line up.
Canvas iconCircle() {
  Canvas c(192, 192);
  raisedRoundRect(c, 0, 0, 192, 192, 96, rgb(44, 54, 68, 0.82f), rgb(26, 32, 42, 0.82f), 0.15f, 0);
  roundRectOutline(c, 0, 0, 192, 192, 96, 2.f, rgb(255, 255, 255, 0.35f));
  return c;
}

Canvas disc(int size, Color col) {
  Canvas c(size, size);
  // The circle is drawn half a pixel smaller than this, which keeps its outline inside the canvas:
  // 95.5 for a size of 192.
  float r = size / 2.f;
  fillShape(c, 0, 0, size, size, [&](Vec p) { return sdf::circle(p, {r, r}, r - 0.5f); }, col);
  return c;
}

Canvas ring(int size, float width) {
  Canvas c(size, size);
  float r = size / 2.f;
  fillShape(c, 0, 0, size, size, [&](Vec p) {
    // Taking the absolute distance to a middle circle and subtracting half the width leaves a
    // band. For size 128 and width 6 the middle radius is 60.5, so the band runs from 57.5 to
    // 63.5.
    return std::fabs(sdf::circle(p, {r, r}, r - 0.5f - width / 2)) - width / 2;
  }, kWhite);
  return c;
}

// The strokes a-b and b-d share the corner b. The smaller of the two distances is their union,
// filled in one go, so a translucent colour would not double up at the corner.
void drawCheck(Canvas& c, Vec a, Vec b, Vec d, float width, Color col) {
  fillShape(c, 0, 0, c.width(), c.height(), [&](Vec p) {
    return std::min(sdf::segment(p, a, b, width / 2), sdf::segment(p, b, d, width / 2));
  }, col);
}

Canvas checkBadge() {
  Canvas c(128, 128);
  // Serves only as the source of the shadow; dropShadow does not draw the shape, so the white disc
  // is drawn again on `c`.
  Canvas shape(128, 128);
  fillShape(shape, 0, 0, 128, 128, [](Vec p) { return sdf::circle(p, {64, 64}, 56); }, kWhite);
  dropShadow(c, shape, 0, 3, 6, rgb(0, 0, 0, 0.5f));
  fillShape(c, 0, 0, 128, 128, [](Vec p) { return sdf::circle(p, {64, 64}, 56); }, kWhite);
  // A 100 px square with radius 50 is a circle around (64, 64). The white disc below has radius
  // 56, which leaves a 6 px rim.
  raisedRoundRect(c, 14, 14, 114, 114, 50, mix(kAccentLight, kAccent, 0.3f), kAccentDark, 0.3f, 0.2f);
  drawCheck(c, {42, 66}, {57, 81}, {87, 49}, 11, kWhite);
  return c;
}

// Track and filled part both come from here, so their outlines match exactly. Radius 20 is half
// the height, which gives the round ends.
Canvas sliderTrack(Color top, Color bottom) {
  Canvas c(640, 40);
  raisedRoundRect(c, 0, 0, 640, 40, 20, top, bottom, 0.1f, 0.1f);
  return c;
}

Canvas sliderHandle() {
  Canvas c(112, 112);
  Canvas shape(112, 112);
  fillShape(shape, 0, 0, 112, 112, [](Vec p) { return sdf::circle(p, {56, 56}, 40); }, kWhite);
  dropShadow(c, shape, 0, 5, 10, rgb(0, 0, 0, 0.55f));
  // The square from 16 to 96 with radius 40 is the same circle as `shape`, centred on (56, 56), so
  // knob and shadow agree. The remaining border gives the shadow room.
  raisedRoundRect(c, 16, 16, 96, 96, 40, kWhite, rgb(222, 226, 232), 0, 0.15f);
  fillShape(c, 0, 0, 112, 112, [](Vec p) { return sdf::circle(p, {56, 56}, 13); }, kAccent);
  return c;
}

// The app's backdrop: a dim scan room, a faint fan of scanner light from the top, fine grain.
Canvas background() {
  const int w = 1080, h = 1920;
  Canvas c(w, h);
  // The fan starts 260 px above the picture, so its point is never seen and it already has some
  // width at the top edge.
  Vec apex{w / 2.f, -260};
  const float halfAngle = 0.46f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float t = static_cast<float>(y) / h;
      Color col = mix(kBgLift, kBgDeep, smoothstep(0.f, 1.f, t));
      Vec d{x + 0.5f - apex.x, y + 0.5f - apex.y};
      // With x passed first, atan2 measures the angle from straight down: 0 on the centre line,
      // positive to the right. That lets fabs(ang) treat both sides alike.
      float r = length(d), ang = std::atan2(d.x, d.y);
      // Full strength up to 0.40 rad from the centre line, fading to nothing at 0.48.
      float inFan = 1 - smoothstep(halfAngle - 0.06f, halfAngle + 0.02f, std::fabs(ang));
      // Fades in between 300 and 520 px from the apex and out between 1000 and 2100. On the centre
      // line that is y = 40 to 260 and y = 740 to 1840.
      float depth = smoothstep(300, 520, r) * (1 - smoothstep(1000, 2100, r));
      // Speckle that drifts along the arcs, like a scan that has almost faded out.
      float speck = fbm(ang * 60, r / 14, 3, 11) - 0.5f;
      // A wave from 0 to 1 that repeats every 130 px of distance, forming faint rings around the
      // apex.
      float arcs = 0.5f + 0.5f * std::cos(r / 130 * 6.2832f);
      // Both masks multiply the sum, so speckle and rings vanish together with the light outside
      // the fan.
      float glow = inFan * depth * (0.10f + 0.07f * speck + 0.015f * arcs);
      col = mix(col, rgb(120, 150, 176), std::max(glow, 0.f));
      // Vignette.
      float vx = (x + 0.5f) / w - 0.5f, vy = (y + 0.5f) / h - 0.5f;
      // Nothing is darkened within 0.25 of the centre. In a corner the distance is sqrt(0.25 * 1.4
      // + 0.25), about 0.77, which leaves roughly 57% of the brightness.
      float vig = smoothstep(0.25f, 0.85f, std::sqrt(vx * vx * 1.4f + vy * vy));
      col = scaled(col, 1 - 0.45f * vig);
      col = mix(col, kWhite, 0.010f * grain(x, y, 3));
      col.a = 1;
      c.blend(x, y, col);
    }
  return c;
}

// Light and mid grey squares, the usual sign of transparency behind a picture being erased.
Canvas checker(int side, int cell) {
  Canvas c(side, side);
  // Integer division gives the square's column and row, and an odd sum picks the darker grey. With
  // 32 px cells, (0, 0) is light and (32, 0) is dark.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      c.blend(x, y, ((x / cell + y / cell) % 2) ? rgb(156, 160, 168) : rgb(206, 209, 214));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  // The section name also names the record file, OUT_DIR/.manifest/ui.txt.
  Manifest m(argv[1], "ui");
  // The results of the save calls can be ignored: the manifest remembers a failure, the other
  // images are still attempted, and finish() reports it.
  m.save(primaryWide(false), "ui/button_primary.png",
         "primary action button (orange), wide; label in white, corner radius 0.18 of height");
  m.save(primaryWide(true), "ui/button_primary_pressed.png", "primary wide button, pressed state");
  m.save(primaryRound(false), "ui/button_primary_round.png",
         "primary round button (orange disc) for a single icon, e.g. the shutter");
  m.save(primaryRound(true), "ui/button_primary_round_pressed.png", "primary round, pressed");
  m.save(secondary(720, 160, 160 * kCornerRatio), "ui/button_secondary.png",
         "secondary button: dark translucent fill, 2 px light outline, wide");
  m.save(secondary(192, 192, 96), "ui/button_secondary_round.png",
         "secondary round button for an icon");
  m.save(panel(), "ui/panel.png",
         "pop-up panel; body is 900x1100 (4.5x5.5 units) centred, 40 px shadow margin; "
         "accent line under a title 150 px below the body top");
  m.save(toolbar(true), "ui/toolbar_bottom.png",
         "bottom toolbar: body 1080x192 at the bottom, 24 px shadow above; stretches in x");
  m.save(toolbar(false), "ui/toolbar_top.png",
         "top bar: body 1080x192 at the top, 24 px shadow below; stretches in x");
  m.save(iconCircle(), "ui/icon_circle.png", "backing disc for icon buttons (dark, light rim)");
  m.save(disc(192, kWhite), "ui/circle_white.png", "white disc, tintable: swatches, dots, handles");
  m.save(ring(128, 6), "ui/ring.png", "white ring, tintable: selected swatch, focus mark");
  m.save(checkBadge(), "ui/check_badge.png", "selected mark: orange disc, white rim and check");
  m.save(sliderTrack(rgb(255, 255, 255, 0.16f), rgb(255, 255, 255, 0.22f)), "ui/slider_track.png",
         "slider track (pill), stretches in x");
  m.save(sliderTrack(mix(kAccentLight, kAccent, 0.4f), kAccentDark), "ui/slider_fill.png",
         "slider filled part (orange pill), same size as the track");
  m.save(sliderHandle(), "ui/slider_handle.png", "slider handle: white knob with orange centre");
  // A new canvas is transparent, so it has to be cleared to white before saving.
  Canvas white(4, 4);
  white.clear(kWhite);
  m.save(white, "ui/white.png", "4x4 white pixel block for solid, tinted fills");
  m.save(checker(512, 32), "ui/checker.png",
         "checkerboard 512x512 in 32 px squares, shown behind pictures with transparent parts");
  m.save(background(), "ui/background.png",
         "app background 1080x1920 (5.4x9.6 units): dim scan room, faint fan glow, grain");
  // Has to come after the last save, since it writes the collected lines; it returns 1 if a save
  // failed or the record cannot be written.
  return m.finish();
}
