#pragma once
// A zlib stream inflated a window at a time, for image data too large to inflate in one call.
//
// The whole compressed stream is at hand from the start (the file is in memory, split into pieces
// such as a PNG's IDAT chunks); only the output pauses. Each call fills the window it is given until
// the next symbol might not fit, then returns, so a caller can hand the bytes on, keep the last
// 32 KiB the stream may still refer to, and go on in a fresh window. The Adler-32 checksum at the
// end is checked against everything written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gz {

class StreamInflater {
public:
    // The longest distance a match reaches back: keep this much of the output before the window.
    static constexpr size_t kHistory = size_t(32) << 10;
    // The call pauses once fewer than this many bytes remain before the window's end (the longest
    // match, copied in whole words, then still fits).
    static constexpr size_t kWindowSlack = 320;

    explicit StreamInflater(std::vector<std::span<const uint8_t>> pieces);
    ~StreamInflater();
    StreamInflater(const StreamInflater&) = delete;
    StreamInflater& operator=(const StreamInflater&) = delete;

    enum class Status { Paused, Ended, Failed };
    // Writes from `out` on, never past `end`, and moves `out` past what it wrote.
    // `history` is where the output before `out` begins (as far back as the caller kept it). Ended
    // once the stream and its checksum were read; Failed with error() after broken data.
    Status inflate(uint8_t*& out, uint8_t* end, const uint8_t* history);

    // "ends early" (the stream stops, or is read past its last byte) or "is damaged".
    const std::string& error() const { return error_; }
    // Every byte written so far.
    uint64_t produced() const { return produced_; }

private:
    struct Tables;
    bool restage();
    bool need(unsigned n);
    uint32_t take(unsigned n);
    bool readBlockHeader();
    bool readDynamicTables();
    bool readTrailer();
    Status fail(const char* reason);
    bool refuse(const char* reason);

    std::vector<std::span<const uint8_t>> pieces_;
    size_t nextPiece_ = 0, pieceOffset_ = 0;
    // The compressed bytes being read, copied out of the pieces in stretches with zeros after the
    // last one, so that the bit reader loads whole words without looking at piece ends.
    std::vector<uint8_t> stage_;
    const uint8_t* in_ = nullptr;
    const uint8_t* stageEnd_ = nullptr;   // the last real byte staged, plus one
    const uint8_t* inFastEnd_ = nullptr;  // past this the stage is refilled first
    bool allStaged_ = false;
    uint64_t bitbuf_ = 0;
    unsigned bitsleft_ = 0;

    enum class Block { Header, Huffman, Stored, Done };
    Block block_ = Block::Header;
    bool finalBlock_ = false;
    bool readZlibHeader_ = false;
    uint32_t storedLeft_ = 0;
    std::unique_ptr<Tables> tables_;
    uint32_t adler_ = 1;
    uint64_t produced_ = 0;
    std::string error_;
};

}  // namespace gz
