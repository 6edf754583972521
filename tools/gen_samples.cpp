// Sample photos for people without a photo at hand: a face, a cat, a teddy bear. Painted from
// soft shaded shapes and noise so they blend into a scan the way real photos do.
// Usage: gramzel-gen-samples OUT_DIR
#include <cstdio>
#include <functional>
#include <string>

#include "manifest.h"

using namespace assetgen;

namespace {

using Shape = std::function<float(Vec)>;

// Key light from the upper left, slightly in front.
constexpr float kLx = -0.42f, kLy = -0.55f, kLz = 0.72f;

// Central differences one pixel to each side, then normalised, so the missing factor of a half
// does not matter. Where the differences cancel, as in the centre of a circle, the result is a
// zero vector instead of a division by zero. Each call evaluates `f` four times.
Vec gradient(const Shape& f, Vec p) {
  Vec g{f({p.x + 1, p.y}) - f({p.x - 1, p.y}), f({p.x, p.y + 1}) - f({p.x, p.y - 1})};
  float l = length(g);
  return l > 1e-6f ? g * (1 / l) : Vec{0, 0};
}

// Lambert term (0..1) of a shape treated as a pillow of depth `r`: flat-on in the middle,
// turning away from the viewer at its edge.
float pillowLight(const Shape& f, Vec p, float d, float r) {
  Vec g = gradient(f, p);
  // `d` is negative inside the shape. At the edge (d = 0) the slope is 1, and from depth `r`
  // inwards it is 0; with r = 160, a point 80 pixels inside gets 0.5.
  float s = clamp01(1 + d / r);
  // The smoothstep curve rounds the pillow's shoulder. The factor 0.92 keeps s * s below 1, so the
  // square root below stays real and an edge still faces the viewer a little (nz is about 0.39).
  s = s * s * (3 - 2 * s) * 0.92f;
  float nz = std::sqrt(1 - s * s);
  // A flat middle has s = 0 and gets just kLz, 0.72. An edge that faces the light reaches about
  // 0.92, and the opposite edge comes out negative and is clamped to 0.
  return clamp01(g.x * s * kLx + g.y * s * kLy + nz * kLz);
}

// Shadow, mid and light tones by the light term.
Color tone(Color dark, Color mid, Color light, float l) {
  // Both branches give `mid` at 0.6, so there is no seam. The flat middle of a pillow, with a
  // light term of 0.72, lies about a fifth of the way from `mid` to `light`.
  return l < 0.6f ? mix(dark, mid, smoothstep(0.f, 0.6f, l)) : mix(mid, light, smoothstep(0.6f, 1.f, l));
}

// Two corners in canvas pixels, not an origin and a size: {200, 90, 830, 860} is 630 wide and 770
// high.
struct Rect {
  float x0, y0, x1, y1;
};

// One function gives both the coverage and the light here; fur() is the variant that separates
// them. `texture` receives the colour after toning, and an empty one leaves that colour as it is.
void shaded(Canvas& c, Rect b, const Shape& f, float depth, Color dark, Color mid, Color light,
            float feather = 1.5f, const std::function<Color(Vec, Color)>& texture = nullptr) {
  paint(c, b.x0, b.y0, b.x1, b.y1, f, [&](Vec p, float d) {
    Color col = tone(dark, mid, light, pillowLight(f, p, d, depth));
    return texture ? texture(p, col) : col;
  }, feather);
}

// A soft dark patch, for contact shadows and creases; blurred in a layer just big enough.
void softShadow(Canvas& c, const Shape& f, Rect b, Color col, float blur) {
  // Room for the blur to fade out on each side: a blur of 14 gives a margin of 32 pixels. With
  // less, the shadow would end in a visible straight edge.
  int margin = static_cast<int>(blur * 2) + 4;
  int x0 = static_cast<int>(b.x0) - margin, y0 = static_cast<int>(b.y0) - margin;
  Canvas layer(static_cast<int>(b.x1 - b.x0) + 2 * margin, static_cast<int>(b.y1 - b.y0) + 2 * margin);
  // Pixel 0, 0 of the layer lies at x0, y0 of the canvas. `f` works in canvas coordinates, so the
  // offset is added before calling it and the layer is drawn back at the same place.
  Vec off{static_cast<float>(x0), static_cast<float>(y0)};
  fillShape(layer, b.x0 - x0, b.y0 - y0, b.x1 - x0, b.y1 - y0, [&](Vec p) { return f(p + off); }, col);
  layer.blur(blur);
  c.draw(layer, x0, y0);
}

// Fills the whole canvas with opaque pixels, so it has to run before anything else is painted.
// `bokehColours` must not be empty, because its size is used as a divisor.
void backdrop(Canvas& c, Color centre, Color edge, Vec glow, uint32_t seed,
              const std::vector<Color>& bokehColours) {
  float diag = length(Vec{static_cast<float>(c.width()), static_cast<float>(c.height())});
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // Distance from the glow as a share of the canvas diagonal. On a 1024 square the diagonal is
      // about 1448, so the pure edge colour is reached some 1086 pixels away from the glow.
      float t = length(Vec{x - glow.x, y - glow.y}) / diag;
      Color col = mix(centre, edge, smoothstep(0.f, 0.75f, t));
      // Noise shifts the colour towards a version at 80% brightness, with noise of 0.3 as the
      // neutral point; this breaks up the even gradient.
      col = mix(col, scaled(col, 0.8f), fbm(x / 260.f, y / 260.f, 3, seed) - 0.3f);
      // The mixing and scaling above work on whole colours, so the alpha is set back to opaque
      // before blending.
      col.a = 1;
      c.blend(x, y, col);
    }
  // The discs get a layer of their own, so that the blur softens them and leaves the gradient
  // untouched.
  Canvas bokeh(c.width(), c.height());
  for (int i = 0; i < 16; ++i) {
    // The second argument of hash01 separates the draws for x, y, radius and alpha, and the same
    // seed repeats the same picture. The factor 0.8 keeps the disc centres out of the bottom
    // fifth.
    float x = hash01(i, 1, seed) * c.width(), y = hash01(i, 2, seed) * c.height() * 0.8f;
    float r = 30 + 70 * hash01(i, 3, seed);
    Color col = withAlpha(bokehColours[i % bokehColours.size()], 0.10f + 0.14f * hash01(i, 4, seed));
    fillShape(bokeh, x - r, y - r, x + r, y + r, [&](Vec p) { return sdf::circle(p, {x, y}, r); },
              col, 6);
  }
  bokeh.blur(10);
  c.draw(bokeh, 0, 0);
}

// One grain value scales the three colour channels together, so brightness varies but not hue.
// Pixels are premultiplied, so a channel is capped at the alpha in p[3].
void grainAll(Canvas& c, float amount, uint32_t seed) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      float* p = c.at(x, y);
      float g = 1 + amount * grain(x, y, seed);
      for (int i = 0; i < 3; ++i) p[i] = std::min(p[i] * g, p[3]);
    }
}

void vignette(Canvas& c, float strength) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // Both axes run from -0.5 to 0.5 whatever the canvas size, so on a landscape canvas the
      // falloff is an ellipse.
      float vx = (x + 0.5f) / c.width() - 0.5f, vy = (y + 0.5f) / c.height() - 0.5f;
      // Nothing changes within 0.16 of the centre. A corner is 0.707 away, which becomes 0.88 and
      // passes the upper limit, so there k = 1 - strength: 0.65 for a strength of 0.35.
      float k = 1 - strength * smoothstep(0.2f, 0.8f, std::sqrt(vx * vx + vy * vy) * 1.25f);
      float* p = c.at(x, y);
      for (int i = 0; i < 3; ++i) p[i] *= k;
    }
}

// Fine strands: noise stretched along `dir` (radians), 0..1.
float strands(Vec p, float dir, float across, float along, uint32_t seed) {
  // Turns the point so that a strand runs along q.y. Strands come from `along` being much larger
  // than `across`: the noise changes slowly in one direction and quickly in the other. The weights
  // 0.65 and 0.35 add up to 1, which keeps the result in range.
  Vec q = rotate(p, -dir);
  return valueNoise(q.x / across, q.y / along, seed) * 0.65f +
         valueNoise(q.x / (across * 0.45f), q.y / (along * 0.5f), seed + 1) * 0.35f;
}


// Fur: coverage from a shape with strand-like fuzz on its edge, light from the clean shape.
Shape fuzzy(Shape clean, Vec centre, float radius, float amount, uint32_t seed) {
  // Captures by value, so the returned shape holds its own copy of `clean` and can outlive the
  // arguments.
  return [=](Vec p) {
    Vec d = p - centre;
    float ang = std::atan2(d.y, d.x), r = length(d);
    // Polar noise: ang * radius is the arc length in pixels at `radius`, so tufts are about 4.5
    // and 2 pixels wide there on a shape of any size. The longer radial cells of 14 and 8 make
    // them point outwards.
    float n = valueNoise(ang * radius / 4.5f, r / 14, seed) * 0.7f +
              valueNoise(ang * radius / 2.f, r / 8, seed + 1) * 0.3f;
    // Subtracting a half centres the noise, so the outline moves both in and out: an amount of 20
    // shifts it by at most 10 pixels either way.
    return clean(p) + amount * (n - 0.5f);
  };
}

// `edge` decides which pixels are covered, `clean` how they are lit. Lighting from the fuzzy edge
// would feed its noise into the gradient and make the surface look crumpled.
void fur(Canvas& c, Rect b, const Shape& clean, const Shape& edge, float depth, Color dark,
         Color mid, Color light, const std::function<Color(Vec, Color)>& texture, Vec flowCentre,
         uint32_t seed) {
  paint(c, b.x0, b.y0, b.x1, b.y1, edge, [&](Vec p, float) {
    // The distance that paint() passes belongs to `edge` and is ignored. In tufts beyond the clean
    // outline this one is positive, and pillowLight() clamps it, so they are lit like the rim.
    float d = clean(p);
    Color col = tone(dark, mid, light, pillowLight(clean, p, d, depth));
    if (texture) col = texture(p, col);
    Vec q = p - flowCentre;
    // The angle of the ray from `flowCentre` to the pixel, zero straight above it, so the
    // direction of the hair turns around that point.
    float s = strands(p, std::atan2(q.x, -q.y), 1.8f, 16, seed);
    // Strands vary the brightness between 0.84 and 1.14 of the toned colour.
    return scaled(col, 0.84f + 0.3f * s);
  }, 2.f);
}

// ---------------------------------------------------------------------------------------------
Canvas face() {
  // Painted from back to front: hair, neck, sweater, ears, head, features, fringe. Moving a step
  // changes what covers what.
  Canvas c(1024, 1024);
  backdrop(c, rgb(196, 178, 160), rgb(92, 84, 82), {700, 300}, 41,
           {rgb(255, 226, 180), rgb(255, 200, 160), rgb(230, 236, 255)});

  const Color skinDark = rgb(150, 88, 70), skin = rgb(224, 164, 132), skinLight = rgb(250, 214, 190);
  const Color hairDark = rgb(34, 20, 14), hair = rgb(84, 52, 32), hairLight = rgb(150, 104, 66);

  // Hair behind the head.
  Shape hairBack = [](Vec p) {
    return sdf::smoothUnite(sdf::ellipse(p, {512, 400}, {268, 290}),
                            sdf::ellipse(p, {512, 640}, {250, 200}), 60);
  };
  auto hairTexture = [&](Vec p, Color col) {
    float dir = std::atan2(p.x - 512, -(p.y - 180)) * 0.9f;
    float s = strands(p, dir, 2.6f, 60, 5);
    // The first term is an elliptical radius that is 1 on the outline of the upper hair shape. The
    // sheen is a ring at 0.78 of it and falls to about 37% at 0.07 to either side.
    float sheen = std::exp(-std::pow((length(Vec{(p.x - 512) / 268, (p.y - 400) / 290}) - 0.78f) / 0.07f, 2.f));
    col = mix(col, hairLight, 0.35f * sheen);
    // The strand value chooses between a darkened and a slightly lightened version of the same
    // colour, so the shading below stays visible.
    return mix(scaled(col, 0.7f), mix(col, hairLight, 0.35f), s);
  };
  shaded(c, {200, 90, 830, 860}, hairBack, 160, hairDark, hair, hairLight, 3, hairTexture);

  Shape neck = [](Vec p) { return sdf::box(p, {512, 760}, {98, 150}, 70); };
  shaded(c, {390, 600, 634, 930}, neck, 110, skinDark, scaled(skin, 0.92f), skin, 2);
  // Shoulders in a knitted sweater with a ribbed crew neck.
  Shape neckline = [](Vec p) { return sdf::ellipse(p, {512, 842}, {124, 62}); };
  Shape body = [](Vec p) { return sdf::box(p, {512, 1090}, {440, 300}, 260); };
  Shape torso = [&](Vec p) { return sdf::subtract(body(p), neckline(p)); };
  // Evaluating the torso at p + 14 in y moves the shadow up by 14 pixels, so it shows on the neck
  // above the sweater, which is painted next and hides the rest.
  softShadow(c, [&](Vec p) { return torso(p - Vec{0, -14}); }, {40, 760, 984, 1024},
             rgb(40, 20, 16, 0.5f), 14);
  auto knit = [](Vec p, Color col) {
    // The sine repeats about every 44 pixels (7 times two pi), and the noise bends the ribs so
    // that they do not run dead straight.
    float rib = 0.5f + 0.5f * std::sin(p.x / 7.f + 3 * valueNoise(p.x / 40, p.y / 40, 8));
    float stitch = valueNoise(p.x / 5, p.y / 4, 9);
    return scaled(col, 0.86f + 0.12f * rib + 0.06f * stitch);
  };
  paint(c, 40, 760, 984, 1024, torso, [&](Vec p, float) {
    // Light comes from `body`, although `torso` gives the coverage; otherwise the cut-out neckline
    // would be shaded as a rounded edge of its own.
    float l = pillowLight(body, p, body(p), 260);
    return knit(p, tone(rgb(30, 70, 78), rgb(54, 120, 128), rgb(120, 180, 180), l));
  }, 2);
  Shape collar = [&](Vec p) {
    // The first term is negative where the neckline distance is between 0 and 26, which gives a
    // band 26 wide just outside the opening. Intersecting it with `body` removes what would stick
    // out above the shoulders.
    return sdf::intersect(std::fabs(neckline(p) - 13) - 13, body(p));
  };
  shaded(c, {360, 760, 664, 940}, collar, 18, rgb(26, 62, 70), rgb(50, 112, 120),
         rgb(110, 170, 172), 1.5f, [](Vec p, Color col) {
           // Sixty ribs for a full turn around the centre of the neckline.
           return scaled(col, 0.85f + 0.15f * (0.5f + 0.5f * std::sin(std::atan2(p.y - 842, p.x - 512) * 60)));
         });

  // Head: cranium and jaw, plus ears.
  Shape head = [](Vec p) {
    float cranium = sdf::ellipse(p, {512, 430}, {200, 230});
    float jaw = sdf::ellipse(p, {512, 560}, {150, 170});
    return sdf::smoothUnite(cranium, jaw, 70);
  };
  // The head's shape moved down by 40 pixels; what stays visible after the head is painted is the
  // shadow under the chin.
  softShadow(c, [&](Vec p) { return head(p - Vec{0, 40}); }, {300, 300, 724, 820},
             rgb(60, 30, 20, 0.55f), 24);
  // The ears come before the head, whose side then covers their inner part.
  for (float side : {-1.f, 1.f}) {
    Shape ear = [side](Vec p) { return sdf::ellipse(p, {512 + side * 200, 480}, {38, 66}); };
    shaded(c, {512 + side * 200 - 50, 400, 512 + side * 200 + 50, 560}, ear, 30, skinDark, skin,
           skinLight);
  }
  auto skinTexture = [&](Vec p, Color col) {
    float n = fbm(p.x / 9, p.y / 9, 2, 13) - 0.5f;
    col = scaled(col, 1 + 0.05f * n);
    // Warm cheeks.
    for (float side : {-1.f, 1.f}) {
      // An elliptical distance that is 1 at 75 pixels sideways or 55 up or down from the cheek's
      // centre. The blush is 28% there in the middle and fades to nothing at 1.
      float d = length(Vec{(p.x - 512 - side * 110) / 75, (p.y - 560) / 55});
      col = mix(col, rgb(232, 130, 120), 0.28f * (1 - smoothstep(0.f, 1.f, d)));
    }
    return col;
  };
  shaded(c, {300, 190, 724, 740}, head, 150, skinDark, skin, skinLight, 1.5f, skinTexture);

  // Eye sockets and brows.
  for (float side : {-1.f, 1.f}) {
    float ex = 512 + side * 84;
    softShadow(c, [=](Vec p) { return sdf::ellipse(p, {ex, 452}, {62, 30}); }, {ex - 90, 400, ex + 90, 500},
               rgb(120, 60, 50, 0.35f), 14);
  }
  for (float side : {-1.f, 1.f}) {
    float ex = 512 + side * 84;
    // Almond: the intersection of two circles.
    Shape eye = [=](Vec p) {
      // The first circle gives the upper lid with its top at y 452, the second the lower lid with
      // its bottom at y 490. They cross about 52 pixels to each side of `ex`, which fits the
      // painted box of 60.
      return sdf::intersect(sdf::circle(p, {ex, 534}, 82), sdf::circle(p, {ex, 410}, 80));
    };
    paint(c, ex - 60, 440, ex + 60, 500, eye, [=](Vec p, float d) {
      float corner = smoothstep(20, 55, std::fabs(p.x - ex));
      return mix(rgb(238, 232, 228), rgb(196, 164, 156), std::max(corner, smoothstep(-8, 0, d) * 0.6f));
    });
    softShadow(c, [=](Vec p) { return sdf::ellipse(p, {ex, 452}, {56, 14}); }, {ex - 70, 430, ex + 70, 480},
               rgb(90, 60, 60, 0.45f), 6);
    // The iris runs from y 447 to 493, more than the lids leave open. It gets its own layer so
    // that the eye's mask can cut it without touching the face.
    Canvas iris(c.width(), c.height());
    // Moves the iris 3 pixels towards the nose in both eyes.
    Vec ic{ex + side * -3, 470};
    paint(iris, ic.x - 30, ic.y - 30, ic.x + 30, ic.y + 30, [&](Vec p) { return sdf::circle(p, ic, 23); },
          [&](Vec p, float d) {
            Vec q = p - ic;
            float r = length(q) / 23, ang = std::atan2(q.y, q.x);
            // The noise changes much faster around the iris than along its radius, which gives
            // radial fibres.
            float fib = valueNoise(ang * 14, r * 3, 21);
            Color col = mix(rgb(120, 84, 46), rgb(70, 104, 60), smoothstep(0.2f, 0.9f, r));
            col = scaled(col, 0.8f + 0.4f * fib);
            col = mix(col, rgb(28, 22, 18), smoothstep(-5, 0, d));  // limbal ring
            // The pupil's edge lies between about 8 and 10 pixels from the centre. It is mixed in
            // last, so fibres do not show through it.
            col = mix(col, rgb(10, 8, 8), 1 - smoothstep(0.36f, 0.44f, r));  // pupil
            return col;
          });
    Canvas eyeMask(c.width(), c.height());
    fillShape(eyeMask, ex - 60, 440, ex + 60, 500, eye, kWhite);
    iris.maskBy(eyeMask);
    c.draw(iris, 0, 0);
    // Offset up and to the left in both eyes, matching the key light; painted after the masked
    // iris so that it stays on top.
    fillShape(c, ic.x - 20, ic.y - 20, ic.x, ic.y, [&](Vec p) { return sdf::circle(p, ic + Vec{-8, -8}, 5); },
              rgb(255, 255, 255, 0.9f), 2);
    // Upper lid line with lashes, a soft lower lid.
    fillShape(c, ex - 66, 430, ex + 66, 480, [=](Vec p) {
      float d = std::fabs(sdf::circle(p, {ex, 534}, 83)) - 3.f;
      return sdf::intersect(d, sdf::circle(p, {ex, 410}, 83));
    }, rgb(30, 18, 14, 0.95f), 1.5f);
    fillShape(c, ex - 66, 470, ex + 66, 500, [=](Vec p) {
      float d = std::fabs(sdf::circle(p, {ex, 410}, 81)) - 1.2f;
      return sdf::intersect(d, sdf::circle(p, {ex, 534}, 80));
    }, rgb(120, 70, 60, 0.5f), 2);
    // Brow: a tapered arc.
    fillShape(c, ex - 80, 380, ex + 80, 430, [=](Vec p) {
      // Mirrored so that q.x grows away from the nose on both sides. The brow's half thickness
      // therefore shrinks from 9.5 at its inner end (-60) to 3.7 at its outer end (56).
      Vec q{(p.x - ex) * side, p.y};
      float arc = std::fabs(sdf::circle(q, {6, 500}, 98)) - (6.5f - q.x * 0.05f);
      return sdf::intersect(arc, std::fabs(q.x + 2) - 58);
    }, rgb(70, 42, 28, 0.85f), 4);
  }

  // Nose: a shaded side of the bridge, the wings, a lit tip, soft nostrils.
  softShadow(c, [](Vec p) { return sdf::segment(p, {494, 470}, {486, 570}, 10); }, {440, 440, 540, 620},
             rgb(140, 70, 50, 0.30f), 12);
  fillShape(c, 500, 470, 540, 580, [](Vec p) { return sdf::segment(p, {522, 480}, {520, 565}, 6); },
            rgb(255, 226, 205, 0.25f), 10);
  for (float side : {-1.f, 1.f})
    softShadow(c, [=](Vec p) { return std::fabs(sdf::circle(p, {512 + side * 30, 594}, 18)) - 3; },
               {440, 560, 590, 630}, rgb(120, 56, 44, 0.45f), 5);
  softShadow(c, [](Vec p) { return sdf::ellipse(p, {512, 612}, {40, 10}); }, {440, 580, 590, 640},
             rgb(130, 60, 45, 0.40f), 8);
  fillShape(c, 470, 560, 560, 620, [](Vec p) { return sdf::ellipse(p, {506, 586}, {18, 13}); },
            rgb(255, 226, 205, 0.45f), 12);
  for (float side : {-1.f, 1.f})
    softShadow(c, [=](Vec p) { return sdf::ellipse(p, {512 + side * 17, 607}, {9, 5}); },
               {470, 590, 560, 625}, rgb(80, 36, 30, 0.85f), 3);

  // Mouth: upper lip with a bow, fuller lower lip, a dark parting line, a highlight.
  Shape upper = [](Vec p) {
    // Each half is turned around its own centre: subtract it, rotate by 0.18 radians (about 10
    // degrees), add it back. The opposite signs make the halves mirror images.
    float left = sdf::ellipse(rotate(p - Vec{490, 664}, 0.18f) + Vec{490, 664}, {490, 664}, {32, 10});
    float right = sdf::ellipse(rotate(p - Vec{534, 664}, -0.18f) + Vec{534, 664}, {534, 664}, {32, 10});
    return sdf::smoothUnite(left, right, 6);
  };
  Shape lower = [](Vec p) { return sdf::ellipse(p, {512, 683}, {46, 17}); };
  softShadow(c, [](Vec p) { return sdf::ellipse(p, {512, 704}, {34, 8}); }, {450, 690, 580, 730},
             rgb(120, 60, 50, 0.35f), 8);
  shaded(c, {450, 650, 574, 705}, lower, 16, rgb(150, 62, 66), rgb(200, 98, 100), rgb(234, 150, 146));
  shaded(c, {450, 640, 574, 690}, upper, 10, rgb(130, 54, 60), rgb(178, 82, 88), rgb(210, 120, 120));
  fillShape(c, 440, 655, 584, 690, [](Vec p) {
    // The parting line lies at y 673 in the middle and about 7 pixels higher at the corners, 46
    // pixels out, which gives a faint smile. Its half thickness tapers from 1.6 to about 0.7.
    float curve = 673 - 0.0035f * (p.x - 512) * (p.x - 512);
    float taper = 1.6f - std::fabs(p.x - 512) * 0.02f;
    return sdf::intersect(std::fabs(p.y - curve) - std::max(taper, 0.6f), std::fabs(p.x - 512) - 46);
  }, rgb(90, 36, 36, 0.85f), 2);
  fillShape(c, 480, 676, 540, 696, [](Vec p) { return sdf::ellipse(p, {504, 684}, {14, 3.5f}); },
            rgb(255, 230, 226, 0.45f), 6);

  // Fringe over the forehead, strands swept to one side.
  Shape fringe = [](Vec p) {
    float cap = sdf::ellipse(p, {512, 390}, {222, 250});
    float wave = 330 + 54 * std::sin((p.x - 300) / 420 * 3.1416f) - 0.12f * (p.x - 512);
    float tufts = 26 * (valueNoise(p.x / 26, 0.5f, 44) - 0.5f) + 5 * (valueNoise(p.x / 9, 1.5f, 45) - 0.5f);
    // Keeps the part of the cap above the wavy line. Without the tufts that line runs from about y
    // 355 at x 300 through 384 near the middle to 305 at x 720, so the hair sweeps to one side.
    return sdf::intersect(cap, p.y - wave - tufts);
  };
  softShadow(c, [&](Vec p) { return fringe(p - Vec{6, 18}); }, {280, 130, 744, 460},
             rgb(70, 30, 20, 0.45f), 12);
  shaded(c, {280, 130, 744, 420}, fringe, 110, hairDark, hair, hairLight, 5, [&](Vec p, Color col) {
    float dir = 0.9f + (p.x - 512) / 700;
    float s = strands(p, dir, 2.2f, 90, 31);
    return mix(scaled(col, 0.8f), mix(col, hairLight, 0.3f), s);
  });

  // Both passes work on the finished picture, so figure and backdrop share one falloff and one
  // grain.
  vignette(c, 0.35f);
  grainAll(c, 0.025f, 77);
  return c;
}

Canvas cat() {
  Canvas c(1024, 1024);
  backdrop(c, rgb(112, 146, 120), rgb(30, 48, 44), {300, 250}, 52,
           {rgb(230, 255, 210), rgb(255, 250, 200), rgb(180, 230, 210)});
  const Color dark = rgb(118, 58, 26), mid = rgb(212, 124, 58), light = rgb(252, 190, 118);
  const Color cream = rgb(246, 236, 220);
  Vec centre{512, 560};

  auto markings = [&](Vec p, Color col) {
    // Tabby stripes: converging lines on the forehead, sweeping bars on the cheeks.
    float a = std::atan2(p.x - 512, 760 - p.y);
    float warp = 1.6f * (valueNoise(p.x / 60, p.y / 60, 61) - 0.5f);
    float forehead = (1 - smoothstep(360, 470, p.y)) * (1 - smoothstep(120, 220, std::fabs(p.x - 512)));
    // The angle is taken around the point 512, 760, so the lines converge there. A stripe returns
    // every 0.24 radians, about 14 degrees, and the warp keeps the spacing uneven.
    float stripeF = smoothstep(0.55f, 0.85f, 0.5f + 0.5f * std::sin(a * 26 + warp));
    float cheek = smoothstep(150, 230, std::fabs(p.x - 512)) * (1 - smoothstep(620, 700, p.y));
    // Bars repeat every 119 pixels or so in height and rise by 19 pixels for each 40 further out,
    // mirrored through the absolute value.
    float stripeC = smoothstep(0.6f, 0.9f, 0.5f + 0.5f * std::sin(p.y / 19 + std::fabs(p.x - 512) / 40 + warp));
    // Takes the stronger of the two patterns rather than their sum, so the darkening stays at 80%
    // at most where they meet.
    col = mix(col, scaled(col, 0.58f), 0.8f * std::max(forehead * stripeF, cheek * stripeC));
    // Cream muzzle and chin.
    float m = std::min({length(Vec{(p.x - 466) / 84, (p.y - 652) / 62}), length(Vec{(p.x - 558) / 84, (p.y - 652) / 62}),
                        length(Vec{(p.x - 512) / 92, (p.y - 716) / 54})});
    // `m` is the smallest of three elliptical distances, each 1 on its outline; noise of up to
    // 0.125 either way frays the border. The cream goes on after the stripes and hides them on the
    // muzzle.
    m += 0.25f * (valueNoise(p.x / 10, p.y / 10, 62) - 0.5f);
    return mix(col, cream, 1 - smoothstep(0.8f, 1.05f, m));
  };

  // Chest and shoulders.
  Shape chest = [](Vec p) { return sdf::ellipse(p, {512, 1040}, {360, 300}); };
  fur(c, {100, 680, 924, 1024}, chest, fuzzy(chest, {512, 1040}, 330, 24, 63), 260, dark, mid, light,
      [&](Vec p, Color col) {
        float bib = length(Vec{(p.x - 512) / 170, (p.y - 900) / 220}) + 0.3f * (valueNoise(p.x / 12, p.y / 12, 64) - 0.5f);
        return mix(col, cream, 1 - smoothstep(0.7f, 1.f, bib));
      }, {512, 700}, 65);

  // A broad upper ellipse and a wider, flatter one for the cheeks, blended so that no crease shows
  // between them.
  Shape skull = [](Vec p) {
    return sdf::smoothUnite(sdf::ellipse(p, {512, 520}, {262, 220}), sdf::ellipse(p, {512, 620}, {300, 165}), 70);
  };
  softShadow(c, [&](Vec p) { return skull(p - Vec{0, 36}); }, {180, 300, 844, 860}, rgb(40, 18, 6, 0.5f), 26);
  for (float side : {-1.f, 1.f}) {
    Shape ear = [side](Vec p) {
      // One set of ear points serves both sides: side 1 uses them as written, and side -1 maps x
      // to 1024 - x. Subtracting 26 below grows the triangle and rounds its corners.
      Vec q{512 + (p.x - 512) * side, p.y};
      return sdf::polygon(q, {{330, 400}, {300, 170}, {470, 320}}) - 26;
    };
    Shape inner = [side](Vec p) {
      Vec q{512 + (p.x - 512) * side, p.y};
      return sdf::polygon(q, {{350, 370}, {328, 226}, {440, 330}}) - 14;
    };
    fur(c, {200, 100, 824, 460}, ear, fuzzy(ear, {512 + side * 370, 300}, 120, 14, 66), 60, dark, mid, light,
        nullptr, {512, 560}, 67);
    paint(c, 200, 150, 824, 420, fuzzy(inner, {512 + side * 370, 300}, 80, 10, 68), [&](Vec p, float d) {
      float s = strands(p, side * 0.5f, 1.5f, 20, 69);
      // Pink from 30 pixels inside the inner ear; towards its edge cream strands take over.
      return mix(rgb(236, 160, 160), cream, smoothstep(-30, 0, d) * s);
    }, 2);
  }
  // Painted after the ears, so the skull covers their bases.
  fur(c, {180, 240, 844, 860}, skull, fuzzy(skull, centre, 290, 20, 70), 220, dark, mid, light, markings,
      {512, 640}, 71);

  // Eyes.
  for (float side : {-1.f, 1.f}) {
    Vec ec{512 + side * 112, 510};
    Shape eye = [=](Vec p) {
      Vec q = rotate(p - ec, side * -0.16f);
      return sdf::ellipse(q, {0, 0}, {58, 42});
    };
    softShadow(c, [&](Vec p) { return eye(p) - 10; }, {ec.x - 90, ec.y - 70, ec.x + 90, ec.y + 70},
               rgb(60, 24, 8, 0.6f), 8);
    paint(c, ec.x - 70, ec.y - 60, ec.x + 70, ec.y + 60, eye, [&](Vec p, float d) {
      Vec q = p - ec;
      float r = length(q) / 58, ang = std::atan2(q.y, q.x);
      Color col = mix(rgb(238, 196, 70), rgb(120, 168, 60), smoothstep(0.1f, 0.95f, r));
      col = scaled(col, 0.82f + 0.3f * valueNoise(ang * 16, r * 4, 72));
      col = mix(col, scaled(col, 0.55f), smoothstep(-14, 0, d) * 0.8f);
      // The slit is 18 by 72 pixels and sits 4 pixels towards the nose. The dark rim is mixed in
      // after it and so stays unbroken around the eye.
      float slit = sdf::ellipse(p, ec + Vec{side * -4, 0}, {9, 36});
      col = mix(col, rgb(8, 8, 10), 1 - smoothstep(-1.5f, 1.5f, slit));
      return mix(col, rgb(20, 12, 8), smoothstep(-3.5f, 0, d));
    });
    fillShape(c, ec.x - 40, ec.y - 40, ec.x, ec.y, [&](Vec p) { return sdf::circle(p, ec + Vec{-18, -16}, 8); },
              rgb(255, 255, 255, 0.92f), 2);
    fillShape(c, ec.x, ec.y, ec.x + 30, ec.y + 30, [&](Vec p) { return sdf::circle(p, ec + Vec{14, 16}, 3.5f); },
              rgb(255, 255, 255, 0.6f), 2);
  }

  // Nose, mouth, whiskers.
  Shape nose = [](Vec p) { return sdf::polygon(p, {{486, 604}, {538, 604}, {512, 632}}) - 9; };
  shaded(c, {460, 580, 564, 650}, nose, 14, rgb(150, 70, 80), rgb(222, 126, 140), rgb(250, 186, 196));
  for (float side : {-1.f, 1.f})
    fillShape(c, 440, 630, 584, 700, [=](Vec p) {
      float stem = sdf::segment(p, {512, 636}, {512, 656}, 2.2f);
      Vec cc{512 + side * 24, 650};
      float arc = sdf::intersect(std::fabs(sdf::circle(p, cc, 24)) - 2.2f, -(p.y - 656));
      arc = sdf::intersect(arc, side * (p.x - 512) - 0.f);
      return std::min(stem, arc);
    }, rgb(90, 40, 30, 0.9f), 1.5f);
  for (float side : {-1.f, 1.f})
    for (int i = 0; i < 3; ++i) {
      Vec a{512 + side * 90, 654.f + i * 14};
      Vec ctrl{512 + side * 230, 630.f + i * 30};
      Vec b{512 + side * 380, 640.f + i * 58};
      fillShape(c, 0, 560, 1024, 840, [&](Vec p) {
        float d = 1e9f;
        Vec prev = a;
        for (int k = 1; k <= 16; ++k) {
          float t = k / 16.f;
          // A point on the quadratic curve from `a` to `b` with `ctrl` as its control point.
          // Sixteen straight pieces stand for the curve, and their radius falls from about 1.5 at
          // the cheek to 0.7 at the tip.
          Vec q = a * ((1 - t) * (1 - t)) + ctrl * (2 * t * (1 - t)) + b * (t * t);
          d = std::min(d, sdf::segment(p, prev, q, 1.6f - t * 0.9f));
          prev = q;
        }
        return d;
      }, rgb(255, 255, 255, 0.82f), 1.2f);
    }
  vignette(c, 0.4f);
  grainAll(c, 0.025f, 78);
  return c;
}

Canvas teddy() {
  Canvas c(1024, 768);
  // Wall and a wooden table.
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      Color col;
      if (y < 560) {
        float t = length(Vec{(x - 420.f) / 900, (y - 200.f) / 700});
        col = mix(rgb(238, 226, 206), rgb(150, 128, 110), smoothstep(0.f, 0.9f, t));
      } else {
        // The noise cells are 240 pixels long and 5 high, which gives horizontal wood grain; the
        // inner noise shifts them up and down so that the lines waver.
        float w = valueNoise(x / 240.f, y / 5.f + 3 * valueNoise(x / 80.f, y / 30.f, 81), 82);
        col = mix(rgb(150, 98, 60), rgb(118, 74, 44), w);
        col = scaled(col, 0.8f + 0.25f * smoothstep(560, 768, static_cast<float>(y)));
      }
      col.a = 1;
      c.blend(x, y, col);
    }
  Canvas wallBokeh(1024, 768);
  // A pale strip from y 558 to 564 over the hard change from wall to table at 560.
  fillShape(wallBokeh, 0, 556, 1024, 568, [](Vec p) { return std::fabs(p.y - 561) - 3; }, rgb(255, 240, 220, 0.35f), 2);
  c.draw(wallBokeh, 0, 0);
  softShadow(c, [](Vec p) { return sdf::ellipse(p, {540, 700}, {300, 46}); }, {200, 620, 880, 768},
             rgb(40, 20, 8, 0.6f), 22);

  const Color dark = rgb(84, 48, 24), mid = rgb(160, 104, 58), light = rgb(226, 172, 110);
  const Color tan = rgb(230, 196, 150);
  // Holds what the brown parts share: colours, a fuzz of 10, and one centre for both the fuzz and
  // the direction of the hair. Parts in other colours call fur() or shaded() directly.
  auto part = [&](Shape clean, Vec ctr, float rad, float depth, Rect b, uint32_t seed,
                  const std::function<Color(Vec, Color)>& tex = nullptr) {
    fur(c, b, clean, fuzzy(clean, ctr, rad, 10, seed), depth, dark, mid, light, tex, ctr, seed + 1);
  };
  Shape body = [](Vec p) { return sdf::ellipse(p, {512, 500}, {165, 175}); };
  softShadow(c, [&](Vec p) { return body(p - Vec{-10, 10}); }, {300, 300, 724, 720}, rgb(40, 20, 8, 0.4f), 18);
  part(body, {512, 500}, 170, 150, {330, 310, 694, 690}, 83, [&](Vec p, Color col) {
    float belly = length(Vec{(p.x - 512) / 100, (p.y - 530) / 110});
    return mix(col, tan, 0.7f * (1 - smoothstep(0.8f, 1.f, belly)));
  });
  for (float side : {-1.f, 1.f}) {
    Vec ac{512 + side * 165, 470};
    // The point is turned around the limb's centre first, so the ellipse itself can sit at the
    // origin. The sign of `side` mirrors the tilt.
    Shape arm = [=](Vec p) { return sdf::ellipse(rotate(p - ac, side * -0.55f), {0, 0}, {58, 108}); };
    part(arm, ac, 100, 60, {ac.x - 130, ac.y - 130, ac.x + 130, ac.y + 130}, 85);
    Vec lc{512 + side * 118, 640};
    Shape leg = [=](Vec p) { return sdf::ellipse(rotate(p - lc, side * 0.25f), {0, 0}, {96, 70}); };
    part(leg, lc, 90, 60, {lc.x - 120, lc.y - 100, lc.x + 120, lc.y + 100}, 87);
    Vec pc{512 + side * 170, 650};
    Shape pad = [=](Vec p) { return sdf::ellipse(rotate(p - pc, side * 0.2f), {0, 0}, {44, 56}); };
    // Follows the leg, so that the sole lies on top of it.
    shaded(c, {pc.x - 60, pc.y - 70, pc.x + 60, pc.y + 70}, pad, 30, rgb(160, 120, 84), tan, rgb(250, 228, 196), 2,
           [&](Vec p, Color col) { return scaled(col, 0.92f + 0.12f * valueNoise(p.x / 4, p.y / 4, 89)); });
  }
  // Head with ears.
  Shape head = [](Vec p) { return sdf::ellipse(p, {512, 282}, {170, 148}); };
  for (float side : {-1.f, 1.f}) {
    Vec ec{512 + side * 132, 168};
    Shape ear = [=](Vec p) { return sdf::circle(p, ec, 58); };
    part(ear, ec, 60, 40, {ec.x - 80, ec.y - 80, ec.x + 80, ec.y + 80}, 91);
    shaded(c, {ec.x - 50, ec.y - 50, ec.x + 50, ec.y + 50}, [=](Vec p) { return sdf::circle(p, ec + Vec{0, 4}, 32); }, 24,
           rgb(150, 110, 76), tan, rgb(246, 220, 186), 3);
  }
  // Falls on the body and ears, which are already there; the head then covers all but the shadow's
  // edge.
  softShadow(c, [&](Vec p) { return head(p - Vec{0, 30}); }, {320, 150, 704, 480}, rgb(40, 20, 8, 0.45f), 20);
  part(head, {512, 282}, 160, 130, {330, 120, 694, 450}, 93);
  Shape muzzle = [](Vec p) { return sdf::ellipse(p, {512, 338}, {78, 58}); };
  fur(c, {420, 270, 604, 410}, muzzle, fuzzy(muzzle, {512, 338}, 70, 6, 95), 50, rgb(168, 128, 88), tan,
      rgb(250, 226, 192), nullptr, {512, 300}, 96);
  Shape nose = [](Vec p) { return sdf::polygon(p, {{482, 304}, {542, 304}, {512, 336}}) - 10; };
  shaded(c, {460, 280, 564, 360}, nose, 14, rgb(20, 12, 8), rgb(56, 32, 22), rgb(120, 80, 60));
  fillShape(c, 480, 290, 530, 320, [](Vec p) { return sdf::ellipse(p, {500, 306}, {10, 5}); }, rgb(255, 255, 255, 0.6f), 3);
  for (float side : {-1.f, 1.f})
    fillShape(c, 450, 330, 574, 400, [=](Vec p) {
      float stem = sdf::segment(p, {512, 342}, {512, 366}, 2.4f);
      float arc = sdf::intersect(std::fabs(sdf::circle(p, {512 + side * 26, 352}, 26)) - 2.4f, 366 - p.y);
      return std::min(stem, sdf::intersect(arc, side * (p.x - 512)));
    }, rgb(50, 28, 18, 0.9f), 1.5f);
  for (float side : {-1.f, 1.f}) {
    Vec e{512 + side * 64, 258};
    shaded(c, {e.x - 30, e.y - 30, e.x + 30, e.y + 30}, [=](Vec p) { return sdf::circle(p, e, 17); }, 12,
           rgb(6, 4, 4), rgb(24, 16, 14), rgb(80, 64, 60));
    fillShape(c, e.x - 20, e.y - 20, e.x, e.y, [=](Vec p) { return sdf::circle(p, e + Vec{-6, -6}, 5); },
              rgb(255, 255, 255, 0.85f), 2);
  }
  // A red ribbon at the neck.
  const Color red = rgb(200, 40, 52);
  // The ribbon follows the head and overlaps the chin, whose lowest point is y 430. The knot comes
  // after the loops and hides where they meet.
  for (float side : {-1.f, 1.f}) {
    Shape loop = [=](Vec p) { return sdf::ellipse(rotate(p - Vec{512 + side * 46, 420}, side * 0.35f), {0, 0}, {50, 30}); };
    shaded(c, {400, 370, 624, 470}, loop, 24, scaled(red, 0.6f), red, rgb(250, 110, 110), 2);
  }
  shaded(c, {480, 396, 544, 446}, [](Vec p) { return sdf::box(p, {512, 421}, {18, 22}, 10); }, 12, scaled(red, 0.6f),
         red, rgb(250, 120, 120), 2);
  vignette(c, 0.3f);
  grainAll(c, 0.02f, 79);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  Manifest m(argv[1], "samples");
  // Saves the full picture and a thumbnail of its centre square. For the 1024 by 768 teddy the
  // side is 768 and the crop starts at x 128, y 0; cropping before the reduction keeps the
  // proportions.
  auto both = [&](const Canvas& c, const std::string& name, const std::string& use) {
    m.save(c, "samples/" + name + ".png", "sample photo: " + use);
    int side = std::min(c.width(), c.height());
    Canvas square = c.crop((c.width() - side) / 2, (c.height() - side) / 2, side, side);
    m.save(square.resized(256, 256), "samples/" + name + "_thumb.png", "thumbnail of " + name);
  };
  both(face(), "face", "a person's head and shoulders, studio light");
  both(cat(), "cat", "a ginger tabby cat's head, garden bokeh");
  both(teddy(), "teddy", "a teddy bear sitting on a table (landscape; thumbnail is the centre square)");
  return m.finish();
}
