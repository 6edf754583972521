// Each generator records what it wrote; the build merges the records into assets.txt.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "raster.h"

namespace assetgen {

// Images are authored at this density; at the engine's 100 px per unit show them at scale 0.5.
inline constexpr float kPixelsPerUnit = 200.f;

class Manifest {
 public:
  Manifest(std::string outDir, std::string section)
      : outDir_(std::move(outDir)), section_(std::move(section)) {}

  // Writes `c` to outDir/relPath and records it; false (and a message) when writing failed.
  bool save(const Canvas& c, const std::string& relPath, const std::string& use) {
    if (!c.savePng(outDir_ + "/" + relPath)) {
      failed_ = true;
      return false;
    }
    record(relPath, c.width(), c.height(), use);
    return true;
  }
  void record(const std::string& relPath, int w, int h, const std::string& use) {
    char line[512];
    std::snprintf(line, sizeof line, "%-36s %5dx%-5d %5.2fx%-5.2f %s", relPath.c_str(), w, h,
                  w / kPixelsPerUnit, h / kPixelsPerUnit, use.c_str());
    lines_.push_back(line);
  }
  void recordFile(const std::string& relPath, const std::string& use) {
    char line[512];
    std::snprintf(line, sizeof line, "%-36s %-25s %s", relPath.c_str(), "-", use.c_str());
    lines_.push_back(line);
  }
  void fail() { failed_ = true; }

  // Writes the section file next to the assets; returns the process exit code.
  int finish() {
    std::string path = outDir_ + "/.manifest/" + section_ + ".txt";
    std::filesystem::create_directories(outDir_ + "/.manifest");
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::fprintf(f, "\n[%s]\n", section_.c_str());
    for (const std::string& l : lines_) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
    return failed_ ? 1 : 0;
  }

 private:
  std::string outDir_, section_;
  std::vector<std::string> lines_;
  bool failed_ = false;
};

}  // namespace assetgen
