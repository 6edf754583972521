// Ultrasound template pictures: a speckled scan sector on black with the usual screen fields.
// All names and numbers are made up. Usage: gramzel-gen-templates OUT_DIR MONO.ttf MONO_BOLD.ttf
//
// Beside each picture goes what the app needs to scan a photo into it: NAME_scan.png (red: the
// fine speckle alone, 128 = its mean, without the tissue's large shapes; green: the imaging
// sector's coverage, fading to nothing a little inside its edge) and NAME_scan.json (the tone ramp
// from black to the tint at the scan's 95th-percentile brightness, and the sector's geometry).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "glyphs.h"
#include "manifest.h"

using namespace assetgen;

namespace {

constexpr int kWidth = 1080, kHeight = 1440;
// Where a scanner prints its date and time: right-aligned, baselines in pixels, 28 px mono.
constexpr float kDateRight = kWidth - 36, kDateBaseline = 66, kTimeBaseline = 102;

// Curved-array sectors fan out from a virtual apex; linear-array scans are a trapezoid with a flat
// top and straight, slightly spreading sides.
enum class Shape { Sector, Trapezoid };

struct Look {
  std::string file;
  std::string use;
  uint32_t seed;
  Vec apex;
  float halfAngle, r0, r1;  // sector, pixels from the virtual apex
  Color tint;
  float smoothness;  // 0 = raw speckle, 1 = rendered-volume softness
  Vec sacCentre, sacRadius;
  float cmPerDepth;  // full depth in cm, for the scale
  std::vector<std::string> params;  // left column
  std::vector<std::string> bottom;  // bottom-left block
  std::string mode, date, time;
  Shape shape = Shape::Sector;
  float topHalf = 0, bottomHalf = 0;  // trapezoid half widths, pixels
};

// How strongly tissue at p echoes, before speckle and attenuation.
float echogenicity(const Look& l, Vec p, float depth, float ang, uint32_t seed) {
  float s = depth * ang;  // arc length, so structures follow the arcs as real layers do
  float e = 0.34f + 0.55f * (fbm(s / 170, depth / 60, 4, seed + 3) - 0.5f);
  // Fibres: thin bright streaks that follow the arcs.
  float fib = fbm(s / 90, depth / 7, 2, seed + 4);
  e += 0.22f * smoothstep(0.62f, 0.78f, fib);
  // Bright near-field bands (skin, fat, muscle), slightly wavy.
  float wave = 10 * (valueNoise(s / 140, 0.5f, seed + 5) - 0.5f);
  float d = depth + wave;
  e += 0.55f * std::exp(-std::pow((d - 14) / 7, 2.f));
  e += 0.30f * std::exp(-std::pow((d - 46) / 10, 2.f));
  e += 0.25f * std::exp(-std::pow((d - 95) / 18, 2.f)) * fbm(s / 40, d / 12, 2, seed + 7);
  // The sac: dark fluid, a bright wall, a thick placenta over its upper side, and the brighter
  // band below that fluid causes (posterior enhancement).
  float around = std::atan2(p.y - l.sacCentre.y, p.x - l.sacCentre.x);
  float wobble = 46 * (valueNoise(std::cos(around) * 1.6f + 4, std::sin(around) * 1.6f + 4,
                                  seed + 9) - 0.5f) +
                 10 * (valueNoise(std::cos(around) * 5 + 9, std::sin(around) * 5 + 9, seed + 10) -
                       0.5f);
  float dist = sdf::ellipse(p, l.sacCentre, l.sacRadius) + wobble;
  float inside = 1 - smoothstep(-30, 8, dist);
  float wall = std::exp(-std::pow(dist / 16, 2.f));
  float above = clamp01((l.sacCentre.y - p.y) / l.sacRadius.y);
  float placenta = smoothstep(0, 22, dist) * (1 - smoothstep(60, 130, dist)) * above;
  float below = std::max(0.f, p.y - l.sacCentre.y) / l.sacRadius.y;
  float behind = (1 - smoothstep(0.3f * l.sacRadius.x, 1.1f * l.sacRadius.x,
                                 std::fabs(p.x - l.sacCentre.x))) *
                 smoothstep(0, 40, dist) * clamp01(below - 0.6f);
  // The baby echoes brightly inside the fluid: the sac's core is mid-bright tissue, so a photo
  // multiplied or overlaid there reads as part of the scan instead of sinking into black.
  float tissue = 1 - smoothstep(-130, -40, dist);
  float grain = fbm(p.x / 26, p.y / 22, 3, seed + 12);
  e = e * (1 - inside) + inside * (0.035f + tissue * (0.58f + 0.35f * grain));
  e += 0.55f * wall + 0.35f * placenta + 0.25f * behind;
  // Floating particles in the fluid.
  float n = valueNoise(p.x / 4, p.y / 2.5f, seed + 11);
  e += inside * 0.5f * smoothstep(0.93f, 0.99f, n);
  return std::max(e, 0.f);
}

// The sector's soft edge for a photo scanned into it: zero this far inside the drawn edge (pixels),
// full coverage this much further in.
constexpr float kSectorInset = 2, kSectorFade = 22;

// Returns the brightness (0..1 of the tint) that 95 % of the sector's pixels stay under: the top of
// the tone ramp a photo is scanned through, so a photo is never brighter, nor more coloured, than
// the scan around it.
float drawSector(Canvas& c, Canvas& scan, const Look& l) {
  uint32_t seed = l.seed;
  // The speckle field is stored relative to its mean over the sector, measured as it is drawn.
  std::vector<float> speckles(static_cast<size_t>(kWidth) * kHeight, -1);
  double speckleSum = 0;
  size_t speckleCount = 0;
  std::vector<float> tones;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Vec p{x + 0.5f, y + 0.5f};
      float r, ang, edgeA, cover;
      if (l.shape == Shape::Sector) {
        Vec d = p - l.apex;
        r = length(d);
        ang = std::atan2(d.x, d.y);
        edgeA = l.halfAngle - std::fabs(ang);
        if (r < l.r0 - 2 || r > l.r1 + 2 || edgeA < -0.01f) continue;
        // Hard but anti-aliased sector edges, with a thin darker rim on the sides.
        cover = clamp01((r - l.r0) + 0.5f) * clamp01(l.r1 - r + 0.5f) * clamp01(edgeA * r + 0.5f);
      } else {
        // Depth straight down from the flat top; "angle" so that depth * angle is the lateral offset.
        r = p.y - l.apex.y;
        float t = clamp01((r - l.r0) / (l.r1 - l.r0));
        float half = mixf(l.topHalf, l.bottomHalf, t);
        float side = half - std::fabs(p.x - l.apex.x);
        if (r < l.r0 - 2 || r > l.r1 + 2 || side < -2) continue;
        cover = clamp01((r - l.r0) + 0.5f) * clamp01(l.r1 - r + 0.5f) * clamp01(side + 0.5f);
        ang = (p.x - l.apex.x) / std::max(r, 1.f);
        edgeA = side / std::max(r, 1.f);
      }
      float depth = r - l.r0;
      float e = echogenicity(l, p, depth, ang, seed);
      // Speckle grains are long along the arcs and short along the beam.
      float s = r * ang;
      float v = valueNoise(s / 6.5f, r / 2.6f, seed + 21) * 0.7f +
                valueNoise(s / 3.f, r / 1.6f, seed + 22) * 0.3f;
      float speckle = -std::log(1.0001f - v * 0.985f) * 0.62f;
      speckle = mixf(speckle, 0.75f, l.smoothness);
      // Distance inside the nearest edge, for the scan mask.
      float inset = l.shape == Shape::Sector ? std::min({r - l.r0, l.r1 - r, edgeA * r})
                                             : std::min({r - l.r0, l.r1 - r, edgeA * std::max(r, 1.f)});
      float soft = smoothstep(kSectorInset, kSectorInset + kSectorFade, inset);
      if (soft > 0) {
        speckles[static_cast<size_t>(y) * kWidth + x] = speckle;
        speckleSum += speckle;
        ++speckleCount;
      }
      scan.at(x, y)[1] = soft;
      float gain = std::exp(-depth / 1500) * (0.75f + 0.35f * smoothstep(0, 300, depth));
      float sideFade = smoothstep(0, 0.05f, edgeA);
      float b = e * speckle * gain * (0.55f + 0.45f * sideFade);
      float g = clamp01(std::pow(b, 0.85f));
      Color col{l.tint.r * g, l.tint.g * g, l.tint.b * g, 1};
      c.blend(x, y, col, cover);
      if (soft > 0) tones.push_back(g);
    }
  const float mean = speckleCount ? static_cast<float>(speckleSum / speckleCount) : 1.f;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float* px = scan.at(x, y);
      float s = speckles[static_cast<size_t>(y) * kWidth + x];
      px[0] = s < 0 ? 0.5f : clamp01(s / mean * 0.5f);
      px[2] = 0;
      px[3] = 1;
    }
  if (tones.empty()) return 1;
  auto at = tones.begin() + static_cast<std::ptrdiff_t>(tones.size() * 95 / 100);
  std::nth_element(tones.begin(), at, tones.end());
  return std::max(*at, 0.05f);
}

// The tone ramp (the template's own: black to its tint) and the sector's geometry, in pixels of
// the picture.
bool writeScanJson(const std::string& path, const Look& l, float top) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::fprintf(f, "{\n  \"size\": [%d, %d],\n  \"rampTop\": %.4f,\n  \"ramp\": [", kWidth, kHeight, top);
  for (int i = 0; i < 256; ++i) {
    float t = i / 255.f * top;
    std::fprintf(f, "%s[%d, %d, %d]", i ? ", " : "", static_cast<int>(std::lround(l.tint.r * t * 255)),
                 static_cast<int>(std::lround(l.tint.g * t * 255)), static_cast<int>(std::lround(l.tint.b * t * 255)));
  }
  std::fprintf(f, "],\n  \"sector\": {\"shape\": \"%s\", \"apex\": [%g, %g], \"halfAngle\": %g, "
               "\"innerRadius\": %g, \"outerRadius\": %g, \"topHalfWidth\": %g, \"bottomHalfWidth\": %g, "
               "\"inset\": %g, \"fade\": %g},\n  \"date\": {\"right\": %g, \"dateBaseline\": %g, \"timeBaseline\": %g, "
               "\"size\": 28}\n}\n",
               l.shape == Shape::Sector ? "sector" : "trapezoid", l.apex.x, l.apex.y, l.halfAngle, l.r0, l.r1,
               l.topHalf, l.bottomHalf, kSectorInset, kSectorFade, kDateRight, kDateBaseline, kTimeBaseline);
  return std::fclose(f) == 0;
}

struct Ink {
  Font& regular;
  Font& bold;
  Canvas& c;
  void text(const std::string& s, float x, float y, int size, float alpha = 0.92f,
            bool heavy = false) {
    (heavy ? bold : regular).drawText(c, s, x, y, size, rgb(235, 240, 245, alpha));
  }
  void right(const std::string& s, float x, float y, int size, float alpha = 0.92f) {
    text(s, x - regular.measure(s, size).width, y, size, alpha);
  }
};

void rect(Canvas& c, float x0, float y0, float x1, float y1, Color col) {
  fillShape(c, x0, y0, x1, y1, [&](Vec p) {
    return sdf::box(p, {(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, 0);
  }, col);
}

void drawOverlay(Canvas& c, const Look& l, Ink& ink) {
  // Logo: a small fan mark beside the name.
  Vec mark{52, 58};
  fillShape(c, 20, 30, 90, 90, [&](Vec p) {
    Vec d = p - Vec{mark.x, mark.y - 18};
    float ang = std::atan2(d.x, d.y), r = length(d);
    return std::max({(std::fabs(ang) - 0.62f) * r, r - 44, 16 - r});
  }, kAccent);
  ink.text("GRAMZEL", 96, 74, 40, 0.95f, true);
  ink.text("SCAN STUDIO", 98, 106, 20, 0.6f);
  // The date and time are left free: the app prints the day the picture is made there
  // (kDateRight, kDateBaseline, kTimeBaseline).
  ink.text("ID   GZ-0417-22", 36, 160, 24, 0.8f);
  ink.text("NAME ------------", 36, 192, 24, 0.6f);
  ink.right(l.mode, kWidth - 36, 160, 24, 0.8f);
  ink.right("MI 0.9  TIs 0.2", kWidth - 36, 192, 24, 0.6f);

  float y = 290;
  for (const std::string& p : l.params) {
    ink.text(p, 36, y, 24, 0.78f);
    y += 34;
  }

  // Depth scale: a dot per centimetre, a number every two.
  float top = l.apex.y + l.r0, bottom = l.apex.y + l.r1;
  float pxPerCm = (bottom - top) / l.cmPerDepth;
  float xs = kWidth - 44;
  for (int cm = 0; cm <= static_cast<int>(l.cmPerDepth); ++cm) {
    float ty = top + cm * pxPerCm;
    bool major = cm % 5 == 0;
    rect(c, xs - (major ? 16 : 9), ty - 1.5f, xs, ty + 1.5f, rgb(235, 240, 245, 0.85f));
    if (cm % 2 == 0) ink.text(std::to_string(cm), xs + 6, ty + 7, 18, 0.75f);
  }
  rect(c, xs - 1.5f, top, xs + 1.5f, bottom, rgb(235, 240, 245, 0.35f));
  // Focus marker at the sac's depth.
  float fy = l.sacCentre.y;
  fillShape(c, xs - 40, fy - 14, xs - 18, fy + 14, [&](Vec p) {
    return sdf::polygon(p, {{xs - 38, fy - 11}, {xs - 20, fy}, {xs - 38, fy + 11}});
  }, withAlpha(kAccent, 0.95f));
  // Orientation mark at the sector's upper left corner.
  Vec corner = l.shape == Shape::Sector ? l.apex + Vec{-std::sin(l.halfAngle), std::cos(l.halfAngle)} * l.r0
                                        : Vec{l.apex.x - l.topHalf, l.apex.y + l.r0};
  fillShape(c, corner.x - 40, corner.y - 30, corner.x, corner.y, [&](Vec p) {
    return sdf::circle(p, corner + Vec{-20, -14}, 7);
  }, rgb(235, 240, 245, 0.9f));

  // Bottom block: a rule, the made-up measurements and a grey ramp.
  float base = kHeight - 250;
  rect(c, 36, base, kWidth - 36, base + 2, rgb(235, 240, 245, 0.22f));
  float by = base + 52;
  for (const std::string& b : l.bottom) {
    ink.text(b, 36, by, 28, 0.9f);
    by += 42;
  }
  float gx0 = kWidth - 340, gx1 = kWidth - 60, gy = base + 40;
  for (int x = static_cast<int>(gx0); x < gx1; ++x) {
    float t = (x - gx0) / (gx1 - gx0);
    Color col{l.tint.r * t, l.tint.g * t, l.tint.b * t, 1};
    for (int yy = static_cast<int>(gy); yy < gy + 22; ++yy) c.blend(x, yy, col);
  }
  rect(c, gx0 - 2, gy - 2, gx1 + 2, gy, rgb(235, 240, 245, 0.5f));
  rect(c, gx0 - 2, gy + 22, gx1 + 2, gy + 24, rgb(235, 240, 245, 0.5f));
  ink.text("0", gx0 - 4, gy + 56, 18, 0.6f);
  ink.right("255", gx1 + 4, gy + 56, 18, 0.6f);
  ink.right("FROZEN", kWidth - 60, base + 150, 26, 0.85f);
  ink.right("GRAMZEL", kWidth - 60, base + 190, 20, 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR MONO_FONT MONO_BOLD_FONT\n", argv[0]);
    return 2;
  }
  auto regular = Font::open(argv[2]);
  auto bold = Font::open(argv[3]);
  if (!regular || !bold) return 1;
  std::vector<Look> looks = {
      {"templates/usg_classic.png", "template: classic grey 2D scan, sac centred at (540,660)",
       1201, {540, 110}, 0.49f, 96, 970, rgb(236, 238, 240), 0, {540, 660}, {250, 215}, 16,
       {"FR 32Hz", "GN 56", "DR 72", "FOC 8.0", "PWR 100%", "2D"},
       {"GA  20w3d", "EDD 2025/03/14", "HC  17.6cm   AC 15.2cm"}, "OB  C5-2", "2024/10/28",
       "10:42:08"},
      {"templates/usg_warm.png", "template: warm-toned volume scan, sac centred at (540,640)",
       2203, {540, 110}, 0.49f, 96, 970, rgb(255, 206, 150), 0.55f, {540, 640}, {270, 230}, 16,
       {"VOL 3D", "Q 45", "GN 48", "TH 24", "SM 6", "4D"},
       {"GA  28w1d", "EDD 2024/12/19", "EFW 1190g"}, "OB  V3-7", "2024/09/12", "16:05:51"},
      {"templates/usg_wide.png", "template: wide cool-grey sector, sac centred at (540,600)",
       3307, {540, 130}, 0.58f, 80, 860, rgb(206, 222, 236), 0.15f, {540, 600}, {280, 210}, 14,
       {"FR 28Hz", "GN 60", "DR 66", "FOC 6.5", "PWR 96%", "HAR"},
       {"GA  12w6d", "CRL 6.8cm", "FHR 158bpm"}, "OB  C6-1", "2024/11/03", "08:17:30"},
      {"templates/usg_sepia.png", "template: sepia linear-array scan (trapezoid), sac centred at (540,700)",
       4409, {540, 140}, 0, 110, 980, rgb(232, 196, 146), 0.3f, {540, 700}, {290, 240}, 15,
       {"FR 24Hz", "GN 52", "DR 70", "FOC 7.5", "PWR 90%", "THI"},
       {"GA  24w2d", "BPD 5.9cm", "FL  4.4cm"}, "OB  L9-3", "2024/08/21", "11:26:44",
       Shape::Trapezoid, 330, 450},
      {"templates/usg_night.png", "template: narrow blue-green deep sector, sac centred at (540,720)",
       5519, {540, 90}, 0.40f, 130, 990, rgb(150, 220, 214), 0.25f, {540, 720}, {230, 250}, 18,
       {"FR 30Hz", "GN 64", "DR 60", "FOC 9.0", "PWR 100%", "CRI"},
       {"GA  33w5d", "AFI 14.1cm", "EFW 2210g"}, "OB  C4-1", "2024/12/02", "19:48:12"},
  };
  Manifest m(argv[1], "templates");
  for (const Look& l : looks) {
    Canvas c(kWidth, kHeight);
    c.clear(kBlack);
    Canvas scan(kWidth, kHeight);
    scan.clear(kBlack);
    const float top = drawSector(c, scan, l);
    Ink ink{*regular, *bold, c};
    drawOverlay(c, l, ink);
    m.save(c, l.file, l.use + "; 1080x1440 = 5.4x7.2 units");
    std::string thumb = l.file.substr(0, l.file.size() - 4) + "_thumb.png";
    m.save(c.downsample(4), thumb, "template thumbnail for the template picker");
    const std::string stem = l.file.substr(0, l.file.size() - 4);
    m.save(scan, stem + "_scan.png", "scan look: red = fine speckle (128 = mean), green = imaging sector");
    if (writeScanJson(std::string(argv[1]) + "/" + stem + "_scan.json", l, top))
      m.recordFile(stem + "_scan.json", "scan look: tone ramp and sector geometry");
    else
      m.fail();
  }
  return m.finish();
}
