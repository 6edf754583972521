// Small raster kit for the asset generators: float canvases, anti-aliased shapes from signed
// distances, blur, noise, PNG output. Independent of src/ on purpose: the generators must build
// before (and without) the engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Vec {
  float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Vec rotate(Vec p, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Straight (non-premultiplied) colour, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};
inline Color rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color mix(Color a, Color b, float t) {
  return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}
inline Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

inline const Color kWhite{1, 1, 1, 1};
inline const Color kBlack{0, 0, 0, 1};
inline const Color kAccent = rgb(244, 85, 27);

// Pixels are premultiplied floats, rows top to bottom as PNG stores them.
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void clear(Color c);
  // Source-over of colour `c` with its alpha scaled by `coverage`.
  void blend(int x, int y, Color c, float coverage = 1) {
    float a = c.a * coverage;
    if (a <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
  }
  float* at(int x, int y) { return &px_[(static_cast<size_t>(y) * width_ + x) * 4]; }
  const float* at(int x, int y) const { return &px_[(static_cast<size_t>(y) * width_ + x) * 4]; }
  Color get(int x, int y) const;  // straight colour

  // Source-over of another canvas at an offset; `opacity` fades it, a tint replaces its colour.
  void draw(const Canvas& src, int dx, int dy, float opacity = 1);
  void drawTinted(const Canvas& src, int dx, int dy, Color tint);
  // Keeps this canvas only where `mask` has alpha (destination-in).
  void maskBy(const Canvas& mask);

  void blur(float radius);  // three box passes, close to a gaussian of sigma ~ radius / 2
  Canvas downsample(int factor) const;
  Canvas resized(int w, int h) const;  // area-weighted, for shrinking
  Canvas crop(int x, int y, int w, int h) const;

  bool savePng(const std::string& path) const;

 private:
  int width_, height_;
  std::vector<float> px_;
};

// Paints pixels inside [x0,x1) x [y0,y1) whose signed distance `sdf(p)` (pixels, negative inside)
// is below zero, with an edge `feather` pixels wide; `shade(p, d)` gives the colour there.
template <class Sdf, class Shade>
void paint(Canvas& c, float x0, float y0, float x1, float y1, Sdf sdf, Shade shade,
           float feather = 1) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0 - feather)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0 - feather)));
  int ix1 = std::min(c.width(), static_cast<int>(std::ceil(x1 + feather)));
  int iy1 = std::min(c.height(), static_cast<int>(std::ceil(y1 + feather)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      Vec p{x + 0.5f, y + 0.5f};
      float d = sdf(p);
      float cov = clamp01(0.5f - d / feather);
      if (cov <= 0) continue;
      c.blend(x, y, shade(p, d), cov);
    }
}
template <class Sdf>
void fillShape(Canvas& c, float x0, float y0, float x1, float y1, Sdf sdf, Color col,
               float feather = 1) {
  paint(c, x0, y0, x1, y1, sdf, [&](Vec, float) { return col; }, feather);
}
template <class Shade>
void paintAll(Canvas& c, Shade shade) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.blend(x, y, shade(Vec{x + 0.5f, y + 0.5f}));
}

// Signed distances (pixels). Shapes from the usual closed forms.
namespace sdf {
inline float circle(Vec p, Vec c, float r) { return length(p - c) - r; }
inline float box(Vec p, Vec c, Vec half, float radius) {
  Vec q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
  Vec m{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return length(m) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
// Good near the edge, which is all the anti-aliasing needs.
inline float ellipse(Vec p, Vec c, Vec r) {
  Vec q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
  float k = length(q);
  if (k < 1e-6f) return -std::min(r.x, r.y);
  Vec g{q.x / (r.x * k), q.y / (r.y * k)};
  return (k - 1) / std::max(length(g), 1e-6f) * 1.f;
}
inline float segment(Vec p, Vec a, Vec b, float r) {
  Vec pa = p - a, ba = b - a;
  float h = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-9f));
  return length(pa - ba * h) - r;
}
float polygon(Vec p, const std::vector<Vec>& v);
float star(Vec p, Vec c, float r, int points, float innerRatio, float rotation);
inline float unite(float a, float b) { return std::min(a, b); }
inline float subtract(float a, float b) { return std::max(a, -b); }
inline float intersect(float a, float b) { return std::max(a, b); }
inline float smoothUnite(float a, float b, float k) {
  float h = clamp01(0.5f + 0.5f * (b - a) / k);
  return mixf(b, a, h) - k * h * (1 - h);
}
}  // namespace sdf

// Deterministic noise. Everything takes an explicit seed.
uint32_t hash(int x, int y, uint32_t seed);
inline float hash01(int x, int y, uint32_t seed) { return (hash(x, y, seed) >> 8) * (1.f / 16777216.f); }
float valueNoise(float x, float y, uint32_t seed);  // 0..1, smooth
float fbm(float x, float y, int octaves, uint32_t seed);  // 0..1
// A gaussian-ish grain value with mean 0 and deviation ~1.
inline float grain(int x, int y, uint32_t seed) {
  return (hash01(x, y, seed) + hash01(x, y, seed + 1) + hash01(x, y, seed + 2) - 1.5f) * 2.f;
}

// Soft shadow from the alpha of `shape`, drawn into `dst` below whatever is drawn next.
void dropShadow(Canvas& dst, const Canvas& shape, int dx, int dy, float blurRadius, Color c);

}  // namespace assetgen
