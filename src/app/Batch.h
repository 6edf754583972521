#pragma once
// The batch command: `gramzel render PHOTO... -o OUT.png [options]` turns photos into ultrasound
// pictures without a window. Each photo goes through the app's own components in scenes built by
// code: the framing frame centred at the ratio and its crop, the whole-frame cut, the eraser's
// brush along the border, the template with the photo blended in, the texts, and the export that
// the app's save uses, so the PNG is the one the app would write.

#include <string>
#include <vector>

#include "cutout/SpecialFilters.h"

namespace gz {

struct BatchOptions {
    std::vector<std::string> photos;
    std::string output;
    std::string templateName = "usg_warm";
    SpecialFilters::FilterType blend = SpecialFilters::FilterType::Scan;
    std::string ratio = "3:4";
    float opacity = 0.8f;
    std::vector<std::string> texts;
    int threads = 2;
    // Replace outputs that already exist (never one of the photos).
    bool overwrite = false;
    // Photos at the same time, each in a worker process; 0 for the number of cores.
    int jobs = 0;
    bool cutoutSubject = false;  // --cutout subject: the person lifted out before the blend
    // Threads a photo's export draws on; 0: the renderer's own choice (most of the machine, for a
    // photo alone). Photos rendered side by side keep to `threads` each.
    int captureThreads = 0;
    bool help = false;

    // The arguments after "render". False with a message on a usage error.
    static bool parse(const std::vector<std::string>& args, BatchOptions& out, std::string& error);
};

// Where photo `index` (from 0) of `count` is written: OUT itself for one photo, else OUT's name
// with "-1", "-2", ... before its extension.
std::string batchOutputPath(const std::string& output, size_t index, size_t count);

// Why the outputs cannot be written, before any work: an output that is one of the photos (the same
// file, however it is named), or one that exists without `overwrite`. Empty when all is well.
std::string checkBatchOutputs(const BatchOptions& options);

// Runs the command; 0 when every photo was written, 1 when any failed, 2 on a usage error.
int runBatch(const std::vector<std::string>& args);

extern const char* const kBatchHelp;

}  // namespace gz
