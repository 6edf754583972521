/*
 * Turns one photo into a PNG whose transparency follows the subject's outline. The arguments are
 * parsed into options first, so a usage error or a request for help ends the run before any image
 * work. The photo is then read, handed as a view to the cut-out, and the returned mask is written
 * into the same pixel buffer as alpha. That buffer is flipped, moved into a Picture, encoded and
 * written out. Each stage that fails prints one line to the error stream and returns its exit
 * status, so the output is written only after all earlier stages succeeded.
 */
#include "app/CutoutCommand.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {

// The default of 2 threads and the exit statuses are repeated here as plain text; change them
// together with CutoutCommandOptions::threads and the returns of runCutoutCommand.
const char* const kCutoutHelp = R"(Usage: gramzel cutout PHOTO -o OUT.png [options]

Lifts the person out of the photo: writes the photo, upright and at full size, as a PNG whose
background is see-through.

  -o, --output OUT.png   where the picture goes
  --rect X,Y,W,H         the box around the subject, in the photo's pixels from its top-left
                         corner (default: around the face found, else a centred box of 90 %)
  --threads N            worker threads (default 2)
  --help                 this text

The exit status is 1 when the photo cannot be read or the picture not written, 2 on a usage
error, 0 otherwise.
)";

namespace {

// Cuts the string at its first three commas and takes the rest as the fourth number.
// "100,50,600,900" passes; "1,2,3" fails for want of a third comma, and "1,,3,4" fails on the
// empty piece.
bool parseRect(const std::string& s, PixelRect& out) {
    int v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? s.find(',', at) : s.size();
        if (end == std::string::npos || end == at) return false;
        try {
            size_t used = 0;
            v[i] = std::stoi(s.substr(at, end - at), &used);
            // stoi stops quietly at the first character it cannot use, so the count must cover the
            // whole piece. In "1,2,3,4,5" the last piece is "4,5", of which one character is used,
            // and it is refused.
            if (used != end - at) return false;
        } catch (...) {
            return false;
        }
        at = end + 1;
    }
    out = {v[0], v[1], v[2], v[3]};
    return v[0] >= 0 && v[1] >= 0 && !out.empty();
}

// Compares the files themselves and not the spelling of their paths, so a link to the photo is
// caught too. An output that does not exist yet counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

// Options and the photo may come in either order. The checks for what is missing or clashes wait
// until the loop has seen every argument.
bool CutoutCommandOptions::parse(const std::vector<std::string>& args, CutoutCommandOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's index past the value, so the value is not read again as an option or a
        // photo.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "-o" || a == "--output") {
            if (!value(o.output)) return false;
        } else if (a == "--rect") {
            if (!value(v)) return false;
            PixelRect r;
            if (!parseRect(v, r)) {
                error = "--rect wants X,Y,W,H in pixels, e.g. 100,50,600,900";
                return false;
            }
            o.rect = r;
        } else if (a == "--threads") {
            if (!value(v)) return false;
            try {
                size_t used = 0;
                o.threads = std::stoi(v, &used);
                // The throw joins stoi's own exceptions in the handler below, so "abc", "8x" and
                // "65" all get the same message.
                if (used != v.size() || o.threads < 1 || o.threads > 64) throw 0;
            } catch (...) {
                error = "--threads wants a number from 1 to 64";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here because of the size test; it is taken as a photo name.
            error = "unknown option " + a + " (see gramzel cutout --help)";
            return false;
        } else if (o.photo.empty()) {
            o.photo = a;
        } else {
            error = "one photo at a time (see gramzel cutout --help)";
            return false;
        }
    }
    // Help needs neither photo nor output, so it returns ahead of those checks. An argument
    // refused in the loop still wins over it.
    if (o.help) return true;
    if (o.photo.empty()) {
        error = "no photo given (see gramzel cutout --help)";
        return false;
    }
    if (o.output.empty()) {
        error = "no output given: -o OUT.png";
        return false;
    }
    if (sameFile(o.photo, o.output)) {
        error = "the output would overwrite the photo";
        return false;
    }
    return true;
}

int runCutoutCommand(const std::vector<std::string>& args) {
    CutoutCommandOptions options;
    std::string error;
    if (!CutoutCommandOptions::parse(args, options, error)) {
        std::cerr << "gramzel cutout: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << kCutoutHelp;
        return 0;
    }
    if (!subjectCutoutAvailable()) {
        std::cerr << "gramzel cutout: " << kCutoutUnavailable << "\n";
        return 1;
    }
    Result<RgbaImage> read = readImageFile(options.photo, 0);
    if (!read) {
        std::cerr << "gramzel cutout: cannot read " << options.photo << ": " << read.reason() << "\n";
        return 1;
    }
    RgbaImage image = std::move(read).value();
    // This can only be judged once the photo's size is known, yet it returns 2 like other usage
    // errors. A box that overlaps the photo in part goes on to the cut-out.
    if (options.rect && options.rect->intersected({0, 0, image.width, image.height}).empty()) {
        std::cerr << "gramzel cutout: --rect lies outside the photo (" << image.width << " x " << image.height << ")\n";
        return 2;
    }
    CutoutOptions co;
    co.workers = options.threads;
    // The view only points into image.pixels, so the image has to stay in place until
    // cutOutSubject has returned.
    const ImageView view{image.pixels.data(), image.width, image.height, static_cast<size_t>(image.width) * 4, false};
    Result<AlphaMask> mask = cutOutSubject(view, options.rect, co);
    if (!mask) {
        std::cerr << "gramzel cutout: " << options.photo << ": " << mask.reason() << "\n";
        return 1;
    }
    // Into the picture's row order (from the bottom) with the mask as alpha, then PNG.
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // The mask holds one byte per pixel with no padding between rows, in the same row order as the
    // image at this point. Alpha therefore goes in before the flip; afterwards the rows would no
    // longer match.
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.row(y);
        const uint8_t* a = mask->alpha.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) row[4 * x + 3] = a[x];
    }
    // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.row(top), image.row(top) + rowBytes, image.row(bottom));
    // The pixels are moved out here, so nothing below may read them through image.
    Ref<Picture> picture =
        Picture::adopt(image.width, image.height, PixelFormat::RGBA8, std::move(image.pixels));
    // The fastest level: at twelve megapixels the encoder is most of the command's time.
    std::vector<uint8_t> png = picture ? picture->encodePng(1) : std::vector<uint8_t>{};
    if (picture) picture->destroy();
    // A picture that could not be made also leaves png empty, so both failures end here.
    if (png.empty()) {
        std::cerr << "gramzel cutout: the picture could not be encoded\n";
        return 1;
    }
    if (Status written = writeFileAtomically(options.output, png); !written) {
        std::cerr << "gramzel cutout: cannot write " << options.output << ": " << written.reason() << "\n";
        return 1;
    }
    std::cout << options.photo << " -> " << options.output << "\n";
    return 0;
}

}  // namespace gz
