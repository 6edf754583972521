// Built-in stickers, 256x256, in three menus, and the colour swatches stickers and texts share.
// Names are kind_variant_colourable: a third part "1" marks a white sticker that the app tints;
// "0" keeps its own colours. The menus: colour emoji from the emoji font's colour strikes
// (stickers/emoji/), white silhouettes from the icon font (stickers/shapes/, all tintable), and
// drawn badges and word stickers (stickers/). Icon names lose their "_" so the name keeps exactly
// three parts.
// Usage: gramzel-gen-stickers OUT_DIR EMOJI_FONT ICON_FONT ICON_CODEPOINTS WORD_FONT
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "glyphs.h"
#include "manifest.h"
#include "style.h"

using namespace assetgen;

namespace {

// The edge of a finished sticker and also of the grid on which the drawn shapes are laid out.
constexpr int kSize = 256;
using Shape = std::function<float(Vec)>;

// `shape` is a distance function, negative inside, on the 256 grid. In a list of parts a later one
// is painted over an earlier one.
struct Part {
  Shape shape;
  Color color;
};

// Light from the upper left, a darker rim, a faint gloss: one look for every sticker.
Color shadeSurface(Color base, Vec p, float d, Vec centre, float radius) {
  // The centre becomes 0, 0 and a point at `radius` has length 1. The light is 0.5 in the centre
  // and grows towards the upper left, where it is clamped to 1.
  Vec q = (p - centre) * (1 / radius);
  float light = clamp01(0.5f - 0.55f * (q.x * 0.6f + q.y * 0.8f));
  Color col = mix(scaled(base, 0.86f), mix(base, kWhite, 0.22f), light);
  // The rim starts 12 pixels inside the edge and reaches 55% of the darker colour at the edge
  // itself.
  col = mix(col, scaled(base, 0.72f), smoothstep(-12, 0, d) * 0.55f);
  col.a = base.a;
  return col;
}

// The smallest distance is the union of the shapes. An empty list gives 1e9, which is outside
// everywhere.
float unionOf(const std::vector<Part>& parts, Vec p) {
  float d = 1e9f;
  for (const Part& part : parts) d = std::min(d, part.shape(p));
  return d;
}

// Shapes are drawn on a 256 grid, then the whole sticker is shrunk into a wider canvas so the
// border and shadow always have room.
constexpr int kMargin = 22, kWork = kSize + 2 * kMargin;

// Builds the sticker on a 300 pixel canvas: shadow, then rim or halo, then the shaded parts from
// their own 256 layer. The last step shrinks the result to 256, so sizes on the grid end up at
// about 85%.
Canvas sticker(const std::vector<Part>& parts, bool colourable,
               const std::function<void(Canvas&)>& details = nullptr) {
  Canvas c(kWork, kWork), body(kSize, kSize);
  Vec centre{kSize / 2.f, kSize / 2.f - 20};
  // Only stickers that keep their colours get the pale rim: 8 units on the grid, nearly 7 pixels
  // once shrunk. On a tintable one it would take on the tint as well.
  float border = colourable ? 0.f : 8.f;
  Vec off{static_cast<float>(kMargin), static_cast<float>(kMargin)};
  // Parts know only the grid, so the margin is subtracted from the canvas point first. Subtracting
  // the border from the distance grows the outline by that much.
  auto silhouette = [&](Vec p) { return unionOf(parts, p - off) - border; };
  Canvas cut(kWork, kWork);
  fillShape(cut, 0, 0, kWork, kWork, silhouette, kWhite);
  dropShadow(c, cut, 0, 5, 9, rgb(0, 0, 0, 0.38f));
  if (colourable) {
    // A soft grey halo keeps a white sticker readable on white; tinting darkens it with the hue.
    fillShape(c, 0, 0, kWork, kWork, [&](Vec p) { return unionOf(parts, p - off) - 3.5f; },
              rgb(70, 78, 88, 0.55f), 3.f);
  } else {
    paint(c, 0, 0, kWork, kWork, silhouette, [&](Vec p, float) {
      return mix(kWhite, rgb(226, 230, 236), clamp01((p.y - 30) / 260));
    });
  }
  for (const Part& part : parts)
    paint(body, 0, 0, kSize, kSize, part.shape,
          [&](Vec p, float d) { return shadeSurface(part.color, p, d, centre, 120); });
  // Runs on the grid before the gloss, so the highlight lies over the details and the mask below
  // includes them.
  if (details) details(body);
  // Gloss: a soft highlight kept inside the shape.
  Canvas gloss(kSize, kSize);
  fillShape(gloss, 0, 0, kSize, kSize, [](Vec p) { return sdf::ellipse(p, {92, 70}, {46, 24}); },
            rgb(255, 255, 255, colourable ? 0.5f : 0.32f), 18.f);
  // Cuts the highlight to the pixels already painted; otherwise it would spill onto the rim and
  // the empty canvas.
  gloss.maskBy(body);
  body.draw(gloss, 0, 0);
  c.draw(body, kMargin, kMargin);
  return c.resized(kSize, kSize);
}

float heart(Vec p, Vec tip, float s) {
  // Mirrors the heart around its axis, puts the tip at 0, 0 with y pointing up, and divides by
  // `s`, so that the formula below works in unit size.
  Vec q{std::fabs(p.x - tip.x) / s, (tip.y - p.y) / s};
  auto dot2 = [](Vec v) { return dot(v, v); };
  float d;
  // Beyond the line x + y = 1 the nearest outline is the round lobe. Otherwise it is either the
  // notch at 0, 1 or the straight flank along x = y, and the point is outside where x is greater
  // than y.
  if (q.y + q.x > 1)
    d = std::sqrt(dot2(q - Vec{0.25f, 0.75f})) - std::sqrt(2.f) / 4;
  else {
    float m = 0.5f * std::max(q.x + q.y, 0.f);
    d = std::sqrt(std::min(dot2(q - Vec{0, 1}), dot2(q - Vec{m, m}))) * (q.x - q.y > 0 ? 1 : -1);
  }
  // Back to pixels, so that edge softness and borders keep their widths at any size.
  return d * s;
}

const Color kWhiteBody = rgb(250, 251, 253);

// Bilinear resampling of premultiplied pixels, for enlarging the emoji strikes.
Canvas scaledTo(const Canvas& src, int w, int h) {
  Canvas out(w, h);
  const float sx = static_cast<float>(src.width()) / w, sy = static_cast<float>(src.height()) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps pixel centres to pixel centres. Enlarging 128 to 212 pixels gives x = 0 a source
      // position of about -0.2, which is clamped to 0.
      float fx = std::max(0.f, (x + 0.5f) * sx - 0.5f), fy = std::max(0.f, (y + 0.5f) * sy - 0.5f);
      int x0 = std::min(static_cast<int>(fx), src.width() - 1), y0 = std::min(static_cast<int>(fy), src.height() - 1);
      // The neighbour is held at the last column or row, so nothing is read past the edge. The
      // source needs at least one pixel.
      int x1 = std::min(x0 + 1, src.width() - 1), y1 = std::min(y0 + 1, src.height() - 1);
      float tx = fx - x0, ty = fy - y0;
      float* d = out.at(x, y);
      // Interpolating premultiplied channels together with alpha keeps the colour of empty pixels
      // from bleeding into the edges.
      for (int k = 0; k < 4; ++k) {
        float top = mixf(src.at(x0, y0)[k], src.at(x1, y0)[k], tx);
        float bottom = mixf(src.at(x0, y1)[k], src.at(x1, y1)[k], tx);
        d[k] = mixf(top, bottom, ty);
      }
    }
  return out;
}

// A die-cut look around any picture: a white rim grown from its alpha, and a soft shadow.
Canvas dieCut(const Canvas& art, int rim) {
  Canvas c(kSize, kSize), border(kSize, kSize);
  // Half the free width, used for x and y alike: art 212 pixels wide starts at 22.
  const int off = (kSize - art.width()) / 2;
  border.drawTinted(art, off, off, kWhite);
  border.blur(static_cast<float>(rim));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float* p = border.at(x, y);
      // The blur has spread the alpha past the outline. Multiplying by 5 makes anything from 0.2
      // upwards solid and leaves a narrow soft edge below that.
      const float a = clamp01(p[3] * 5);
      // Four equal premultiplied channels are white at that alpha.
      p[0] = p[1] = p[2] = p[3] = a;
    }
  dropShadow(c, border, 0, 4, 7, rgb(0, 0, 0, 0.32f));
  c.draw(border, 0, 0);
  c.draw(art, off, off);
  return c;
}

// Both fields go into the file name, as in baby_1f476_0.
struct Emoji {
  char32_t codepoint;
  const char* name;
};

// Baby, love and celebration themes.
constexpr Emoji kEmoji[] = {
    {0x1F476, "baby"},       {0x1F37C, "bottle"},     {0x1F9F8, "teddy"},     {0x1F495, "twohearts"},
    {0x1F496, "sparkheart"}, {0x1F497, "growheart"},  {0x1F31F, "glowstar"},  {0x2B50, "star"},
    {0x1F380, "ribbon"},     {0x1F388, "balloon"},    {0x1F389, "party"},     {0x1F308, "rainbow"},
    {0x1F319, "moon"},       {0x1F984, "unicorn"},    {0x1F423, "hatching"},  {0x1F425, "chick"},
    {0x1F43B, "bear"},       {0x1F430, "bunny"},      {0x1F98B, "butterfly"}, {0x1F338, "blossom"},
    {0x1F36D, "lollipop"},   {0x1F463, "footprints"}, {0x1F930, "pregnant"},  {0x1F60D, "hearteyes"},
    {0x1F970, "smilehearts"}, {0x1F60A, "smile"},     {0x1F47C, "angel"},     {0x1F381, "gift"},
    {0x1F9C1, "cupcake"},    {0x1F618, "kiss"},
};

// Icon names of the icon font, drawn as white silhouettes that the app tints.
constexpr const char* kShapes[] = {
    "favorite", "favorite_border", "child_care", "child_friendly", "crib", "stroller", "toys",
    "pets", "cake", "celebration", "local_florist", "filter_vintage", "spa", "eco", "park",
    "wb_sunny", "brightness_2", "bedtime", "cloud", "ac_unit", "star", "grade", "auto_awesome",
    "flare", "music_note", "face", "mood", "sentiment_very_satisfied", "emoji_nature",
    "volunteer_activism", "home", "bolt",
};

std::string withoutUnderscores(std::string s) {
  // remove() only moves the kept characters to the front; erase() then drops the tail.
  // "local_florist" becomes "localflorist".
  s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
  return s;
}

// A word sticker: a rounded badge in `fill` with the words in white, a thin darker rim.
Canvas wordBadge(Font& font, const std::vector<std::string>& lines, Color fill, bool ribbon = false) {
  // The art is 232 pixels wide, which leaves 12 on each side for the rim and shadow that dieCut()
  // adds.
  Canvas art(kSize - 24, kSize - 24);
  const float w = static_cast<float>(art.width()), h = static_cast<float>(art.height());
  const float boxH = lines.size() > 1 ? 150.f : 104.f;
  Vec centre{w / 2, h / 2};
  Shape badge = [&](Vec p) { return sdf::box(p, centre, {w / 2 - 6, boxH / 2}, 30); };
  if (ribbon) {
    // The init-capture copies the plain box before `badge` is replaced. Reaching it through the
    // captured reference instead would make the new function call itself without end.
    badge = [&, inner = badge](Vec p) {
      float tails = std::min(sdf::polygon(p, {{6, h / 2 - 20}, {46, h / 2 - 20}, {46, h / 2 + 48}, {6, h / 2 + 48}, {24, h / 2 + 14}}),
                             sdf::polygon(p, {{w - 6, h / 2 - 20}, {w - 46, h / 2 - 20}, {w - 46, h / 2 + 48}, {w - 6, h / 2 + 48}, {w - 24, h / 2 + 14}}));
      return std::min(inner(p), tails);
    };
  }
  paint(art, 0, 0, w, h, badge, [&](Vec p, float d) { return shadeSurface(fill, p, d, centre, 110); });
  // A half-transparent white line, 3 pixels thick, centred 5 pixels inside the outline.
  fillShape(art, 0, 0, w, h, [&](Vec p) { return std::fabs(badge(p) + 5) - 1.5f; }, withAlpha(kWhite, 0.55f));
  // Largest size that fits every line into the badge.
  int size = 64;
  // Tries sizes downwards in steps of 2. Each line has to fit 188 pixels and the block its box
  // less 16: two lines in a box of 150 allow 58 at most. If nothing fits, 18 is used.
  for (; size > 18; size -= 2) {
    bool fits = true;
    for (const std::string& l : lines) fits = fits && font.measure(l, size).width <= w - 44;
    if (fits && size * 1.15f * lines.size() <= boxH - 16) break;
  }
  const float lineH = size * 1.12f;
  // Centres the block vertically and lowers the first baseline by 0.36 of the size, since text
  // sits above its baseline. Two lines at 58 start at about 104 and 169.
  float baseline = centre.y - lineH * (lines.size() - 1) / 2 + size * 0.36f;
  for (const std::string& l : lines) {
    const float x = centre.x - font.measure(l, size).width / 2;
    // The faint dark copy is drawn first and slightly lower right, so the white words stay on top
    // of it.
    font.drawText(art, l, x + 2, baseline + 3, size, rgb(0, 0, 0, 0.25f));
    font.drawText(art, l, x, baseline, size, kWhite);
    baseline += lineH;
  }
  return dieCut(art, 6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OUT_DIR EMOJI_FONT ICON_FONT ICON_CODEPOINTS WORD_FONT\n", argv[0]);
    return 2;
  }
  Manifest m(argv[1], "stickers");
  auto emojiFont = Font::open(argv[2]);
  auto iconFont = Font::open(argv[3]);
  auto codepoints = readIconCodepoints(argv[4]);
  auto wordFont = Font::open(argv[5]);
  if (!emojiFont || !iconFont || codepoints.empty() || !wordFont) {
    std::fprintf(stderr, "sticker fonts or icon codepoints missing\n");
    return 1;
  }

  int emojiCount = 0;
  for (const Emoji& e : kEmoji) {
    auto glyph = emojiFont->colorGlyph(e.codepoint);
    if (!glyph) {
      std::fprintf(stderr, "emoji font has no colour glyph U+%X\n", static_cast<unsigned>(e.codepoint));
      // A missing emoji is only reported here; the count after the word stickers decides whether
      // the run fails.
      continue;
    }
    // Scales the longer side to 212, which leaves 22 pixels at each end for the rim and shadow.
    const float fit = 212.f / std::max(glyph->width(), glyph->height());
    Canvas art = scaledTo(*glyph, static_cast<int>(glyph->width() * fit), static_cast<int>(glyph->height() * fit));
    char name[64];
    std::snprintf(name, sizeof name, "%s_%x_0", e.name, static_cast<unsigned>(e.codepoint));
    m.save(dieCut(art, 8), std::string("stickers/emoji/") + name + ".png", std::string("emoji sticker: ") + e.name);
    ++emojiCount;
  }

  int shapeCount = 0;
  for (const char* icon : kShapes) {
    auto it = codepoints.find(icon);
    // A name or glyph the font lacks is skipped without a message and shows up only in the final
    // count.
    if (it == codepoints.end() || !iconFont->hasGlyph(it->second)) continue;
    Canvas c(kSize, kSize);
    if (!iconFont->drawGlyphInEm(c, it->second, 8, 8, kSize - 16, kWhite)) continue;
    m.save(c, "stickers/shapes/" + withoutUnderscores(icon) + "_mi_1.png",
           std::string("white silhouette, tintable: ") + icon);
    ++shapeCount;
  }

  // Colour swatches: a disc whose centre pixel is exactly the colour; file names are the ids.
  const struct {
    const char* id;
    Color colour;
    const char* name;
  } swatches[] = {
      {"color1", rgb(255, 255, 255), "white"},      {"color2", rgb(20, 20, 24), "near black"},
      {"color3", rgb(230, 57, 70), "red"},          {"color4", rgb(244, 85, 27), "orange"},
      {"color5", rgb(255, 201, 60), "yellow"},      {"color6", rgb(92, 184, 92), "green"},
      {"color7", rgb(38, 166, 154), "teal"},        {"color8", rgb(66, 133, 244), "blue"},
      {"color9", rgb(149, 98, 214), "purple"},      {"color10", rgb(255, 128, 171), "pink"},
      {"color11", rgb(160, 206, 240), "baby blue"}, {"color12", rgb(248, 196, 210), "baby pink"},
  };
  for (const auto& sw : swatches) {
    Canvas c(128, 128);
    fillShape(c, 0, 0, 128, 128, [](Vec p) { return sdf::circle(p, {64, 64}, 60); }, rgb(235, 240, 245, 0.9f));
    // The smaller disc leaves a pale ring of 6 pixels around the colour. The centre is 54 pixels
    // from the edge, far beyond the reach of its softening.
    fillShape(c, 0, 0, 128, 128, [](Vec p) { return sdf::circle(p, {64, 64}, 54); }, sw.colour);
    m.save(c, std::string("swatches/") + sw.id + ".png", std::string("colour swatch: ") + sw.name);
  }

  // Word stickers and badges, both languages (the library shows both).
  const Color rose = rgb(236, 84, 122), sky = rgb(70, 150, 230), mint = rgb(40, 170, 150), sun = rgb(250, 170, 40),
              plum = rgb(140, 90, 200);
  // `name` already holds the three parts of the file name, here with the language or year in the
  // middle.
  struct Word {
    std::vector<std::string> lines;
    Color fill;
    bool ribbon;
    const char* name;
  };
  const Word words[] = {
      {{"Hello!"}, sky, false, "hello_en_0"},          {{"Cześć!"}, rose, false, "czesc_pl_0"},
      {{"Hello", "world!"}, mint, true, "helloworld_en_0"}, {{"Witaj", "świecie!"}, plum, true, "witaj_pl_0"},
      {{"It's a", "boy!"}, sky, true, "boy_en_0"},     {{"To", "chłopiec!"}, sky, true, "chlopiec_pl_0"},
      {{"It's a", "girl!"}, rose, true, "girl_en_0"},  {{"To", "dziewczynka!"}, rose, true, "dziewczynka_pl_0"},
      {{"Baby", "2026"}, sun, false, "baby2026_en_0"}, {{"Bobas", "2026"}, sun, false, "bobas2026_pl_0"},
      {{"Coming", "soon"}, mint, false, "soon_en_0"},  {{"Już", "wkrótce"}, mint, false, "wkrotce_pl_0"},
      {{"12 weeks"}, plum, false, "weeks12_en_0"},     {{"20 tygodni"}, plum, false, "tygodni20_pl_0"},
      {{"01.06.2026"}, sun, true, "date0106_2026_0"},  {{"24.12.2026"}, rose, true, "date2412_2026_0"},
      {{"Love"}, rose, false, "love_en_0"},            {{"Kocham"}, rose, false, "kocham_pl_0"},
  };
  for (const Word& w : words) {
    std::string use = "word sticker:";
    for (const std::string& l : w.lines) use += " " + l;
    m.save(wordBadge(*wordFont, w.lines, w.fill, w.ribbon), std::string("stickers/") + w.name + ".png", use);
  }
  std::fprintf(stderr, "stickers: %d emoji, %d shapes\n", emojiCount, shapeCount);
  // The lists hold 30 emoji and 32 shapes, so up to 6 and 8 may be missing before the run counts
  // as failed.
  if (emojiCount < 24 || shapeCount < 24) m.fail();
  auto save = [&](const Canvas& c, const std::string& name, const std::string& use) {
    m.save(c, "stickers/" + name + ".png", "sticker: " + use);
  };

  // With the tip at y 214 and a scale of 176 the heart spans about x 22 to 234 and reaches up to y
  // 20, inside the grid.
  Shape heartShape = [](Vec p) { return heart(p, {128, 214}, 176) ; };
  save(sticker({{heartShape, kWhiteBody}}, true), "heart_00_1", "heart, white, tintable");
  save(sticker({{heartShape, rgb(236, 64, 96)}}, false), "heart_01_0", "red heart");

  Shape roundStar = [](Vec p) { return sdf::star(p, {128, 134}, 96, 5, 0.52f, 0) - 10; };
  save(sticker({{roundStar, kWhiteBody}}, true), "star_00_1", "star, white, tintable");
  save(sticker({{roundStar, rgb(255, 196, 40)}}, false), "star_01_0", "gold star");

  // Baby footprint: sole plus five toes along an arc, big toe first.
  Shape sole = [](Vec p) {
    // The whole foot is tilted by 0.12 radians, about 7 degrees, around 128, 150.
    Vec q = rotate(p - Vec{128, 150}, 0.12f) + Vec{128, 150};
    float heel = sdf::ellipse(q, {124, 196}, {36, 40});
    float arch = sdf::ellipse(q, {130, 158}, {36, 40});
    float ball = sdf::ellipse(q, {136, 118}, {52, 46});
    return sdf::smoothUnite(sdf::smoothUnite(heel, arch, 20), ball, 24);
  };
  std::vector<Part> foot{{sole, kWhiteBody}};
  // Each row is x, y and radius before the tilt.
  const float toes[5][3] = {{98, 50, 20}, {131, 42, 15}, {156, 50, 13}, {174, 65, 11},
                            {185, 84, 9.5f}};
  for (const auto& t : toes) {
    float x = t[0], y = t[1], r = t[2];
    // Captures copies of x, y and r, which end with each pass of the loop while the shape is used
    // later. The toes repeat the sole's rotation to stay attached to it.
    foot.push_back({[=](Vec p) {
      Vec q = rotate(p - Vec{128, 150}, 0.12f) + Vec{128, 150};
      return sdf::circle(q, {x, y + 6}, r);
    }, kWhiteBody});
  }
  save(sticker(foot, true), "footprint_00_1", "baby footprint, white, tintable");

  // Bow: two loops, two tails, a knot.
  const Color pink = rgb(244, 120, 168);
  auto loop = [](float side) {
    return [side](Vec p) {
      Vec q = p - Vec{128, 118};
      // Mirroring before the rotation makes the two loops tilt symmetrically.
      q.x *= side;
      q = rotate(q, -0.25f);
      return sdf::ellipse(q, {56, 0}, {58, 40});
    };
  };
  auto tail = [](float side) {
    return [side](Vec p) {
      return sdf::polygon(p, {{128, 124}, {128 + side * 30, 124}, {128 + side * 70, 212},
                              {128 + side * 46, 200}, {128 + side * 38, 222}})- 5;
    };
  };
  Shape knot = [](Vec p) { return sdf::box(p, {128, 120}, {22, 26}, 12); };
  // Tails lie at the back, loops over them, and the knot last, where it hides the joins.
  save(sticker({{tail(-1), scaled(pink, 0.9f)}, {tail(1), scaled(pink, 0.9f)}, {loop(-1), pink},
                {loop(1), pink}, {knot, mix(pink, kWhite, 0.12f)}},
               false, [&](Canvas& c) {
                 // Folds inside each loop.
                 for (float side : {-1.f, 1.f})
                   fillShape(c, 0, 0, kSize, kSize, [&](Vec p) {
                     // The same mirroring and rotation as in `loop`, so that each fold follows its
                     // loop.
                     Vec q = p - Vec{128, 118};
                     q.x *= side;
                     q = rotate(q, -0.25f);
                     return sdf::ellipse(q, {50, 2}, {26, 12});
                   }, withAlpha(scaled(pink, 0.7f), 0.6f), 8);
               }),
       "bow_00_0", "pink bow");

  // Pacifier: teat, shield, button, ring.
  const Color blue = rgb(98, 170, 240);
  Shape teat = [](Vec p) { return sdf::ellipse(p, {128, 60}, {30, 40}); };
  Shape shield = [](Vec p) {
    return sdf::smoothUnite(sdf::ellipse(p, {86, 122}, {52, 40}), sdf::ellipse(p, {170, 122}, {52, 40}), 30);
  };
  // A ring around 128, 184 with radii from 29 to 51. It precedes the shield in the list, so its
  // upper part disappears behind it.
  Shape ring = [](Vec p) { return std::fabs(sdf::circle(p, {128, 184}, 40)) - 11; };
  Shape button = [](Vec p) { return sdf::circle(p, {128, 128}, 32); };
  save(sticker({{teat, rgb(246, 214, 170)}, {ring, blue}, {shield, mix(blue, kWhite, 0.35f)},
                {button, blue}}, false),
       "pacifier_00_0", "blue pacifier");

  // Rattle: striped ball on a handle.
  const Color yellow = rgb(255, 206, 64);
  Shape ball = [](Vec p) { return sdf::circle(p, {128, 96}, 72); };
  Shape handle = [](Vec p) { return sdf::segment(p, {128, 160}, {128, 214}, 15); };
  Shape cap = [](Vec p) { return sdf::circle(p, {128, 222}, 22); };
  save(sticker({{handle, rgb(120, 200, 190)}, {cap, rgb(244, 120, 168)}, {ball, yellow}}, false,
               [&](Canvas& c) {
                 Canvas stripes(kSize, kSize);
                 fillShape(stripes, 0, 0, kSize, kSize, [](Vec p) {
                   // Measured across, each 44 pixels hold a stripe 16 wide, where the remainder
                   // lies between 14 and 30. The share of y slants the stripes.
                   float band = std::fabs(std::fmod(p.x + p.y * 0.35f + 400, 44.f) - 22) - 8;
                   return band;
                 }, rgb(244, 120, 168, 0.9f), 2);
                 Canvas mask(kSize, kSize);
                 fillShape(mask, 0, 0, kSize, kSize, ball, kWhite);
                 // The stripes fill the whole layer, so they are cut to the ball; otherwise they
                 // would run over the handle and the empty area too.
                 stripes.maskBy(mask);
                 c.draw(stripes, 0, 0);
               }),
       "rattle_00_0", "yellow rattle with pink stripes");

  Shape cloud = [](Vec p) {
    float d = sdf::circle(p, {84, 150}, 46);
    d = sdf::smoothUnite(d, sdf::circle(p, {132, 118}, 62), 14);
    d = sdf::smoothUnite(d, sdf::circle(p, {186, 148}, 46), 14);
    // The box ends at y 196, level with the left circle's lowest point, and so gives the cloud a
    // flat base.
    return sdf::smoothUnite(d, sdf::box(p, {134, 170}, {92, 26}, 26), 10);
  };
  save(sticker({{cloud, kWhiteBody}}, true), "cloud_00_1", "cloud, white, tintable");

  Shape moon = [](Vec p) {
    // The second circle bites into the first from the upper right. The little star's centre lies
    // inside that bite.
    return sdf::subtract(sdf::circle(p, {122, 128}, 96), sdf::circle(p, {168, 98}, 82));
  };
  Shape littleStar = [](Vec p) { return sdf::star(p, {182, 168}, 30, 5, 0.5f, 0.2f) - 3; };
  save(sticker({{moon, rgb(255, 214, 96)}, {littleStar, rgb(255, 236, 150)}}, false), "moon_00_0",
       "crescent moon with a star");

  Shape bubble = [](Vec p) {
    float body = sdf::box(p, {128, 110}, {106, 74}, 54);
    float tailD = sdf::polygon(p, {{70, 160}, {118, 176}, {52, 226}}) - 4;
    return sdf::smoothUnite(body, tailD, 10);
  };
  save(sticker({{bubble, kWhiteBody}}, true), "bubble_00_1",
       "speech bubble, white, tintable; put a text item over it");

  // Crown: three spikes with pearls, a band with gems.
  const Color gold = rgb(255, 192, 46);
  Shape crownBody = [](Vec p) {
    return sdf::polygon(p, {{40, 190}, {36, 82}, {84, 132}, {128, 58}, {172, 132}, {220, 82},
                            {216, 190}}) - 5;
  };
  Shape band = [](Vec p) { return sdf::box(p, {128, 190}, {92, 20}, 10); };
  std::vector<Part> crown{{crownBody, gold}, {band, mix(gold, kAccent, 0.25f)}};
  // One pearl just above the tip of each spike; `v` is captured by value because the shape
  // outlives the loop.
  for (Vec v : {Vec{36, 78}, Vec{128, 52}, Vec{220, 78}})
    crown.push_back({[v](Vec p) { return sdf::circle(p, v, 14); }, rgb(255, 236, 180)});
  save(sticker(crown, false, [&](Canvas& c) {
         const Color gems[3] = {rgb(230, 60, 90), rgb(70, 140, 240), rgb(230, 60, 90)};
         for (int i = 0; i < 3; ++i) {
           // The gems sit at x 76, 128 and 180 on the band's middle line. Each is shaded around
           // its own centre, so each has its own light and dark side.
           Vec g{76.f + i * 52, 190};
           paint(c, g.x - 16, g.y - 16, g.x + 16, g.y + 16,
                 [&](Vec p) { return sdf::circle(p, g, 11); },
                 [&](Vec p, float d) { return shadeSurface(gems[i], p, d, g, 14); });
         }
       }),
       "crown_00_0", "gold crown");
  return m.finish();
}
