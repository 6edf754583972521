// White interface icons from the Material Design icon font, named after the font's own icon names.
// Usage: gramzel-gen-icons OUT_DIR MaterialIcons-Regular.ttf _variables.scss
#include <cstdio>
#include <map>
#include <string>

#include "glyphs.h"
#include "manifest.h"

using namespace assetgen;

namespace {

// `name` is both the key looked up in the codepoint table and the stem of the output file; `use`
// only ends up in the text handed to the manifest.
struct IconUse {
  const char* name;
  const char* use;
};

// Each row gives two files: "camera" becomes icons/camera.png at 192 pixels and
// icons/camera_96.png at 96. A repeated name would save to the same two paths again.
constexpr IconUse kIcons[] = {
    {"camera", "take a photo with the camera application"},
    {"photo_library", "pick a photo from the gallery"},
    {"videocam", "live camera view"},
    {"switch_camera", "switch front/back camera"},
    {"rotate_left", "rotate the photo a quarter turn left"},
    {"rotate_right", "rotate the photo a quarter turn right"},
    {"arrow_back", "back"},
    {"close", "close a pop-up, cancel"},
    {"autorenew", "work in progress (turns while the background is being removed)"},
    {"check", "confirm"},
    {"add", "add item / import sticker"},
    {"delete", "delete item"},
    {"share", "share the composition"},
    {"save_alt", "save to gallery"},
    {"text_fields", "text item"},
    {"emoji_emotions", "sticker library"},
    {"layers", "layer order"},
    {"flip_to_front", "layer order: one step toward the front"},
    {"flip_to_back", "layer order: one step toward the back"},
    {"flip", "mirror item"},
    {"content_copy", "duplicate item"},
    {"crop", "frame and crop"},
    {"zoom_in", "zoom slider: larger end"},
    {"zoom_out", "zoom slider: smaller end"},
    {"aspect_ratio", "hint: choose the frame's ratio"},
    {"pinch", "hint: drag and pinch the photo"},
    {"brush", "mask brush"},
    {"auto_fix_high", "eraser / magic tools"},
    {"image", "photo item, template choice"},
    {"undo", "undo"},
    {"redo", "redo"},
    {"settings", "settings"},
    {"help_outline", "hints"},
    {"mail", "feedback mail"},
    {"star", "rate the app"},
    {"info", "about"},
    {"zoom_out_map", "scale handle"},
    {"open_with", "move handle"},
    {"photo_camera", "camera button"},
    {"collections", "sample pictures / album"},
    {"lens", "shutter (shot) button"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR ICON_FONT CODEPOINTS_SCSS\n", argv[0]);
    return 2;
  }
  std::string outDir = argv[1];
  auto font = Font::open(argv[2]);
  auto codepoints = readIconCodepoints(argv[3]);
  // Both inputs are checked before the manifest exists, so a bad path ends the run with nothing
  // drawn or saved.
  if (!font || codepoints.empty()) {
    std::fprintf(stderr, "icon font or codepoints missing\n");
    return 1;
  }
  Manifest manifest(outDir, "icons");
  for (const IconUse& icon : kIcons) {
    auto it = codepoints.find(icon.name);
    // A name without a codepoint is reported and marked as a failure, but the loop goes on, so a
    // single run names each missing icon.
    if (it == codepoints.end()) {
      std::fprintf(stderr, "no codepoint for icon %s\n", icon.name);
      manifest.fail();
      continue;
    }
    // The size is both the canvas edge and the em size, so the glyph's em box, placed at 0, 0,
    // covers the canvas exactly.
    for (int size : {192, 96}) {
      Canvas c(size, size);
      if (!font->drawGlyphInEm(c, it->second, 0, 0, size, kWhite)) {
        std::fprintf(stderr, "icon font has no glyph for %s\n", icon.name);
        manifest.fail();
        // Leaves only the size loop: a size still to come is skipped for this icon, and the next
        // icon follows.
        break;
      }
      std::string rel = std::string("icons/") + icon.name + (size == 96 ? "_96" : "") + ".png";
      manifest.save(c, rel, std::string("white icon, tintable: ") + icon.use);
    }
  }
  // Has to come after the last save() and fail(), since its result becomes the exit status.
  return manifest.finish();
}
