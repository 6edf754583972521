// Copies the app's fonts out of the installed font packages, checking that each one loads.
// An argument ID=FONT is a text item font: it is copied to fonts/text/ID.ttf, so the file's own
// name is the id the font menu uses ("arial", "script", ...).
// Usage: gramzel-gen-fonts OUT_DIR (FONT | ID=FONT)...
#include <cstdio>
#include <filesystem>
#include <string>

#include "glyphs.h"
#include "manifest.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

std::string useOf(const std::string& file) {
  if (file.starts_with("MaterialIcons")) return "icon glyphs, looked up by codepoint";
  if (file.starts_with("ComicNeue")) return "text item font: casual handwriting";
  if (file.starts_with("LiberationSerif")) return "text item font: serif";
  if (file.starts_with("LiberationSans")) return "text item font: sans";
  if (file.find("Bold") != std::string::npos) return "interface font: titles, buttons";
  return "interface font: labels, body text";
}

bool copyFont(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FONT...\n", argv[0]);
    return 2;
  }
  std::string outDir = argv[1];
  fs::create_directories(outDir + "/fonts");
  Manifest manifest(outDir, "fonts");
  fs::create_directories(outDir + "/fonts/text");
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      const std::string id = arg.substr(0, eq);
      const fs::path from = arg.substr(eq + 1);
      const std::string rel = "fonts/text/" + id + ".ttf";
      if (!Font::open(from.string()) || !copyFont(from, outDir + "/" + rel)) {
        manifest.fail();
        continue;
      }
      manifest.recordFile(rel, "text item font \"" + id + "\": " + from.filename().string());
      continue;
    }
    fs::path from = arg;
    std::string name = from.filename().string();
    if (!Font::open(from.string()) || !copyFont(from, outDir + "/fonts/" + name)) {
      manifest.fail();
      continue;
    }
    manifest.recordFile("fonts/" + name, useOf(name));
    // Comic Neue ships only as OpenType; scenes may name it .ttf, and FreeType reads either.
    if (from.extension() == ".otf") {
      std::string alias = from.stem().string() + ".ttf";
      if (!copyFont(from, outDir + "/fonts/" + alias)) manifest.fail();
      manifest.recordFile("fonts/" + alias, "same font as " + name + " (OpenType data)");
    }
  }
  return manifest.finish();
}
