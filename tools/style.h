// The app's one visual language, shared by every generator: dark scan-room blues, one orange
// accent, white text.
#pragma once

#include "raster.h"

namespace assetgen::style {

inline const Color kBgDeep = rgb(13, 17, 23);     // #0d1117
inline const Color kBgLift = rgb(27, 34, 44);     // #1b222c
inline const Color kPanel = rgb(22, 28, 36);      // pop-up body
inline const Color kPanelTop = rgb(30, 38, 49);
inline const Color kAccentLight = rgb(255, 126, 72);
inline const Color kAccentDark = rgb(218, 64, 12);
inline const Color kOutline = rgb(255, 255, 255, 0.55f);

// Rounded rectangle with a vertical gradient, a thin light rim on top and a darker rim below:
// reads as a slightly raised surface at any size.
inline void raisedRoundRect(Canvas& c, float x0, float y0, float x1, float y1, float radius,
                            Color top, Color bottom, float rimLight, float rimDark) {
  Vec centre{(x0 + x1) / 2, (y0 + y1) / 2}, half{(x1 - x0) / 2, (y1 - y0) / 2};
  float h = y1 - y0;
  paint(c, x0, y0, x1, y1, [&](Vec p) { return sdf::box(p, centre, half, radius); },
        [&](Vec p, float d) {
          float t = clamp01((p.y - y0) / h);
          Color col = mix(top, bottom, smoothstep(0, 1, t));
          float rim = smoothstep(-3.5f, -1.f, d);
          float upper = 1 - smoothstep(0.f, 0.55f, t);
          float lower = smoothstep(0.45f, 1.f, t);
          col = mix(col, withAlpha(kWhite, col.a), rim * upper * rimLight);
          col = mix(col, withAlpha(kBlack, col.a), rim * lower * rimDark);
          return col;
        });
}

// A ring (outline) of `width` pixels just inside the rounded rectangle's edge.
inline void roundRectOutline(Canvas& c, float x0, float y0, float x1, float y1, float radius,
                             float width, Color col) {
  Vec centre{(x0 + x1) / 2, (y0 + y1) / 2}, half{(x1 - x0) / 2, (y1 - y0) / 2};
  fillShape(c, x0, y0, x1, y1, [&](Vec p) {
    float d = sdf::box(p, centre, half, radius);
    return std::fabs(d + width / 2) - width / 2;
  }, col);
}

}  // namespace assetgen::style
