/*
 * Implements the float canvas that the generators paint on, along with polygon distances,
 * repeatable noise and drop shadows. Pixels hold four floats with colour already multiplied by
 * alpha, so compositing, blurring and scaling can treat the four channels alike. Colours are
 * divided by alpha again only on the way out, in get and savePng. dropShadow combines the canvas
 * steps: it copies a shape's alpha, blurs it and paints it in one colour.
 */
#include "raster.h"

#include <spng.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace assetgen {

// Starts fully transparent. Widening to size_t before multiplying keeps the element count of a
// large canvas from overflowing int.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height * 4, 0.f) {}

void Canvas::clear(Color c) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = c.r * c.a;
    px_[i + 1] = c.g * c.a;
    px_[i + 2] = c.b * c.a;
    px_[i + 3] = c.a;
  }
}

// Coordinates outside the canvas read the nearest edge pixel. The early return for zero alpha
// avoids a division by zero.
Color Canvas::get(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const float* p = at(x, y);
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Places `src` over this canvas with its top-left corner at (dx, dy); parts that fall outside are
// skipped.
void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.height_; ++y) {
    int ty = y + dy;
    if (ty < 0 || ty >= height_) continue;
    for (int x = 0; x < src.width_; ++x) {
      int tx = x + dx;
      if (tx < 0 || tx >= width_) continue;
      const float* s = src.at(x, y);
      float* d = at(tx, ty);
      // The share of the old pixel that stays visible. Source alpha 0.5 at opacity 0.5 covers a
      // quarter, so k is 0.75.
      float k = 1 - s[3] * opacity;
      for (int i = 0; i < 4; ++i) d[i] = s[i] * opacity + d[i] * k;
    }
  }
}

// Only the alpha of `src` matters; its colours are ignored, so any shape can serve as a stencil.
void Canvas::drawTinted(const Canvas& src, int dx, int dy, Color tint) {
  for (int y = 0; y < src.height_; ++y)
    for (int x = 0; x < src.width_; ++x) blend(x + dx, y + dy, tint, src.at(x, y)[3]);
}

void Canvas::maskBy(const Canvas& mask) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // The mask is aligned at the top-left corner, and pixels beyond its size count as 0 and are
      // erased.
      float m = (x < mask.width_ && y < mask.height_) ? mask.at(x, y)[3] : 0.f;
      float* p = at(x, y);
      for (int i = 0; i < 4; ++i) p[i] *= m;
    }
}

namespace {
// One box pass along a line of `n` samples spaced `stride` floats apart, all four channels.
void boxLine(float* line, int n, size_t stride, int r, std::vector<float>& tmp) {
  // The pass writes back into `line`, so it needs an untouched copy to read from. The caller's
  // buffer is reused to save an allocation per line.
  tmp.resize(static_cast<size_t>(n) * 4);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) tmp[i * 4 + c] = line[i * stride + c];
  float inv = 1.f / (2 * r + 1);
  for (int c = 0; c < 4; ++c) {
    float sum = 0;
    // Samples beyond either end repeat the edge value, so edges do not fade towards transparent.
    for (int i = -r; i <= r; ++i) sum += tmp[std::clamp(i, 0, n - 1) * 4 + c];
    for (int i = 0; i < n; ++i) {
      line[i * stride + c] = sum * inv;
      // Slides the window by one sample, so the cost does not grow with r. With r = 2 at i = 5 it
      // adds sample 8 and drops 3, moving from 3..7 to 4..8.
      sum += tmp[std::min(i + r + 1, n - 1) * 4 + c] - tmp[std::max(i - r, 0) * 4 + c];
    }
  }
}
}  // namespace

void Canvas::blur(float radius) {
  // Radius 28 gives r = 16, a window of 33 samples. The minimum of 1 means that even radius 0
  // blurs a little.
  int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
  std::vector<float> tmp;
  // Three box passes in a row come close to a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    // Rows step 4 floats from pixel to pixel, while columns step a whole row of width * 4.
    for (int y = 0; y < height_; ++y) boxLine(at(0, y), width_, 4, r, tmp);
    for (int x = 0; x < width_; ++x)
      boxLine(at(x, 0), height_, static_cast<size_t>(width_) * 4, r, tmp);
  }
}

Canvas Canvas::downsample(int factor) const {
  // Integer division drops leftover columns and rows: width 10 with factor 4 gives 2, and the last
  // two source columns are unused.
  Canvas out(width_ / factor, height_ / factor);
  float inv = 1.f / (factor * factor);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) {
      float* d = out.at(x, y);
      for (int sy = 0; sy < factor; ++sy)
        for (int sx = 0; sx < factor; ++sx) {
          const float* s = at(x * factor + sx, y * factor + sy);
          for (int i = 0; i < 4; ++i) d[i] += s[i] * inv;
        }
    }
  return out;
}

Canvas Canvas::resized(int w, int h) const {
  Canvas out(w, h);
  // Source pixels per output pixel; below 1 when enlarging. `w` and `h` must not be zero.
  float sx = static_cast<float>(width_) / w, sy = static_cast<float>(height_) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Average the source rectangle this pixel covers, weighting partial source pixels.
      float fx0 = x * sx, fx1 = (x + 1) * sx, fy0 = y * sy, fy1 = (y + 1) * sy;
      float acc[4] = {0, 0, 0, 0}, wsum = 0;
      for (int yy = static_cast<int>(fy0); yy < std::min(height_, static_cast<int>(std::ceil(fy1))); ++yy) {
        float wy = std::min(fy1, yy + 1.f) - std::max(fy0, static_cast<float>(yy));
        for (int xx = static_cast<int>(fx0); xx < std::min(width_, static_cast<int>(std::ceil(fx1))); ++xx) {
          // The weight is the overlap area. Going from 3 to 2 pixels wide, output pixel 0 covers 0
          // to 1.5 and takes source pixel 0 with weight 1 and pixel 1 with 0.5.
          float wgt = wy * (std::min(fx1, xx + 1.f) - std::max(fx0, static_cast<float>(xx)));
          const float* s = at(xx, yy);
          for (int i = 0; i < 4; ++i) acc[i] += s[i] * wgt;
          wsum += wgt;
        }
      }
      float* d = out.at(x, y);
      // Dividing by the weight actually collected keeps brightness right where the rectangle was
      // cut off at the border.
      for (int i = 0; i < 4; ++i) d[i] = wsum > 0 ? acc[i] / wsum : 0;
    }
  return out;
}

// The rectangle may reach outside the canvas; those pixels repeat the nearest edge pixel instead
// of becoming transparent.
Canvas Canvas::crop(int x0, int y0, int w, int h) const {
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* s = at(std::clamp(x + x0, 0, width_ - 1), std::clamp(y + y0, 0, height_ - 1));
      std::copy(s, s + 4, out.at(x, y));
    }
  return out;
}

bool Canvas::savePng(const std::string& path) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    float a = px_[i + 3];
    // PNG stores colour not multiplied by alpha, so it is divided out here. Nearly transparent
    // pixels are written as black to avoid dividing by almost zero.
    float inv = a > 1e-6f ? 1.f / a : 0.f;
    for (int c = 0; c < 3; ++c)
      bytes[i + c] = static_cast<uint8_t>(std::lround(clamp01(px_[i + c] * inv) * 255.f));
    bytes[i + 3] = static_cast<uint8_t>(std::lround(clamp01(a) * 255.f));
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                         &spng_ctx_free);
  // Encoding goes to memory first, so an encoding error leaves an existing file untouched.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 6);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width_);
  ihdr.height = static_cast<uint32_t>(height_);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &ihdr);
  int err = spng_encode_image(ctx.get(), bytes.data(), bytes.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  if (err) {
    std::fprintf(stderr, "png encode failed for %s: %s\n", path.c_str(), spng_strerror(err));
    return false;
  }
  size_t size = 0;
  // The buffer now belongs to this function, which is why it is freed below, apart from the
  // context.
  void* png = spng_get_png_buffer(ctx.get(), &size, &err);
  if (!png) {
    std::fprintf(stderr, "png buffer missing for %s: %s\n", path.c_str(), spng_strerror(err));
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png, 1, size, f) == size;
  // fclose flushes buffered data and can fail even when fwrite did not. It stands before `ok` so
  // that the file is closed in either case.
  if (f) ok = std::fclose(f) == 0 && ok;
  std::free(png);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

namespace sdf {
// Signed distance to the outline, negative inside. `d` holds squared distances so that one square
// root at the end is enough. `v` must not be empty.
float polygon(Vec p, const std::vector<Vec>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec e = v[j] - v[i], w = p - v[i];
    // Vector from the nearest point of the edge to p; clamping keeps that point between the two
    // corners.
    Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
    d = std::min(d, dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // The sign flips for each edge that a horizontal ray from p crosses, so an odd count means
    // inside. Pairing >= with < counts a corner lying at the ray's height once.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float star(Vec p, Vec c, float r, int points, float innerRatio, float rotation) {
  std::vector<Vec> v;
  for (int i = 0; i < points * 2; ++i) {
    // Corners are pi / points apart, 36 degrees for five points. Subtracting a quarter turn puts
    // the first tip at the top, as y grows downwards.
    float ang = rotation + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
    float rr = (i % 2 == 0) ? r : r * innerRatio;
    v.push_back({c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr});
  }
  return polygon(p, v);
}
}  // namespace sdf

// Depends only on its arguments, so the same pixel and seed give the same value on each run.
// Unsigned arithmetic makes the wrap-around well defined, also for negative coordinates.
uint32_t hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float valueNoise(float x, float y, uint32_t seed) {
  // floor instead of a plain cast keeps cells equally wide below zero: -0.3 belongs to cell -1.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Eases the blend so that its slope is zero at cell borders and the grid shows less: 0.25
  // becomes about 0.16.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return mixf(mixf(a, b, tx), mixf(c, d, tx), ty);
}

// Each octave has about double the frequency and half the weight. Three octaves weigh 0.875 in
// total, and dividing by that keeps the range of a single one. `octaves` must be at least 1.
float fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += valueNoise(x, y, seed + i * 101u) * amp;
    norm += amp;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f + 9.7f;
    amp *= 0.5f;
  }
  return sum / norm;
}

void dropShadow(Canvas& dst, const Canvas& shape, int dx, int dy, float blurRadius, Color c) {
  Canvas s(shape.width(), shape.height());
  for (int y = 0; y < shape.height(); ++y)
    for (int x = 0; x < shape.width(); ++x) s.at(x, y)[3] = shape.at(x, y)[3];
  // The blur cannot spread past the canvas of `shape`, so the shape needs an empty margin around
  // it.
  s.blur(blurRadius);
  dst.drawTinted(s, dx, dy, c);
}

}  // namespace assetgen
