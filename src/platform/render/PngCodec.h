#pragma once
// PNG reading and writing for pictures and the photo import, with libdeflate for the compressed data.
//
// PngReader checks the file's structure (signature, chunk CRCs, header fields, palette) before any
// pixel is decoded, then hands out rows from the top, converted to one of the picture formats. Where
// the image data of the whole file fits a small budget it is inflated in one call (libdeflate);
// larger images are inflated in pieces of 256 KiB into a few buffers, on a thread of its own while
// the caller unfilters, converts and consumes the rows before, so a reader that consumes rows as they
// come, such as the import's downscale, never holds the full image. Interlaced files are decoded
// whole.
//
// Conversions: 16-bit samples keep their high byte, lower depths are scaled to 0..255, palette and
// tRNS entries become alpha, RGB8 drops alpha, A8 keeps grey (the luma of colour pixels).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/Picture.h"

namespace gz {

class PngReader {
public:
    // Above this the image data is inflated in pieces instead of in one call.
    static constexpr size_t kWholeInflateBudget = size_t(4) << 20;

    // `inflateAhead` false inflates the pieces on the caller's thread, as builds without threads do.
    explicit PngReader(std::span<const uint8_t> file, size_t wholeInflateBudget = kWholeInflateBudget,
                       bool inflateAhead = true);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // False with a reason once the file proved broken (at opening or at a later row).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // As the header states them (0 before a header was read), also when the file proved broken
    // after it, so that a size guard can speak first.
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // An alpha channel, or a tRNS chunk that makes some pixels transparent.
    bool hasAlpha() const { return hasAlpha_; }

    // The next row from the top, written as `format` (bytesPerPixel(format) * width bytes). False at
    // the end or on broken data (then error() says why).
    bool readRow(uint8_t* out, PixelFormat format);

private:
    struct Inflater;
    static constexpr uint32_t kGroupRows = 8;
    bool parse(std::span<const uint8_t> file);
    bool fail(std::string reason);
    bool nextFilteredRow(uint8_t*& row, size_t rowBytes);
    bool nextStreamedRow(uint8_t*& row, size_t rowBytes);
    bool unfilter(uint8_t* row, const uint8_t* previous, size_t rowBytes);
    bool unfilterRun(uint8_t* first, uint32_t rows, const uint8_t* previous, size_t rowBytes);
    void convert(const uint8_t* samples, uint32_t count, uint8_t* out, PixelFormat format) const;
    bool decodeInterlaced(PixelFormat format);
    bool finishStream();

    std::string error_;
    size_t wholeInflateBudget_;
    bool inflateAhead_;
    uint32_t width_ = 0, height_ = 0;
    uint8_t depth_ = 0, colorType_ = 0, interlace_ = 0;
    bool hasAlpha_ = false;
    int channels_ = 0;
    std::vector<uint8_t> palette_;  // RGBA entries
    uint16_t key_[3] = {0, 0, 0};  // tRNS colour key (grey, or red, green, blue)
    bool hasKey_ = false;
    std::vector<std::span<const uint8_t>> idat_;

    std::unique_ptr<Inflater> inflater_;
    uint32_t nextRow_ = 0;
    bool nextUnfiltered_ = false;  // the next row was unfiltered together with this one
    // Inflated in pieces: the previous row, then a few rows unfiltered together, handed out in turn.
    std::vector<uint8_t> group_;
    uint32_t groupRows_ = 0, groupNext_ = 0;
    // Interlaced files: the whole converted image, rows from the top, and its format.
    std::vector<uint8_t> whole_;
    PixelFormat wholeFormat_ = PixelFormat::RGBA8;
};

// A PNG file of a pixel store (rows of width * bytesPerPixel(format) bytes, from the bottom or from
// the top): RGBA8 as truecolour with alpha, RGB8 as truecolour, A8 as grey. `level` is libdeflate's
// (1..12). Large images are deflated in slices on up to `threads` threads (0: the machine's cores,
// at most 8), joined into one stream. Empty on failure.
std::vector<uint8_t> encodePng(std::span<const uint8_t> pixels, int width, int height, PixelFormat format,
                               bool rowsFromBottom, int level, int threads = 0);

}  // namespace gz
