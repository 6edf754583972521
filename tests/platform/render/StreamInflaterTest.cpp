// The windowed inflater against streams zlib writes: every kind of block, the stream cut into pieces
// anywhere, windows of any size with only the last 32 KiB kept, and broken streams refused.

#include "platform/render/StreamInflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace gz {
namespace {

// Rows of a picture-like mix: smooth runs, repeats at short and long distances, noise.
std::vector<uint8_t> sample(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const size_t part = (i / 5000) % 4;
        v[i] = part == 0   ? uint8_t(i / 9)                            // runs of one value
               : part == 1 ? uint8_t(seed >> 24)                       // noise: literals
               : part == 2 ? uint8_t(i % 3 == 0 ? 7 : i % 3 == 1 ? 9 : 200)  // distance 3
                           : (i > 40000 ? v[i - 40000 + 7] : uint8_t(seed >> 30));  // far repeats
    }
    return v;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy);
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // A full flush in the middle leaves an empty stored block behind, as some writers do.
    z.avail_in = uInt(data.size() / 2);
    deflate(&z, Z_FULL_FLUSH);
    z.avail_in = uInt(data.size() - data.size() / 2);
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<std::span<const uint8_t>> split(const std::vector<uint8_t>& stream, size_t pieceBytes) {
    std::vector<std::span<const uint8_t>> pieces;
    for (size_t at = 0; at < stream.size(); at += pieceBytes)
        pieces.emplace_back(stream.data() + at, std::min(pieceBytes, stream.size() - at));
    return pieces;
}

struct Inflated {
    std::vector<uint8_t> bytes;
    StreamInflater::Status status;
    std::string error;
};

// Inflates window after window, each window a fresh buffer holding only the last 32 KiB before it,
// as the PNG reader's slots do.
Inflated inflateInWindows(const std::vector<std::span<const uint8_t>>& pieces, size_t windowBytes) {
    StreamInflater z(pieces);
    Inflated result;
    for (int calls = 0; calls < 100000; ++calls) {
        std::vector<uint8_t> window(StreamInflater::kHistory + windowBytes, 0xcd);
        const size_t kept = std::min(StreamInflater::kHistory, result.bytes.size());
        if (kept > 0)
            std::memcpy(window.data() + StreamInflater::kHistory - kept, result.bytes.data() + result.bytes.size() - kept,
                        kept);
        uint8_t* start = window.data() + StreamInflater::kHistory;
        uint8_t* out = start;
        result.status = z.inflate(out, start + windowBytes, start - kept);
        EXPECT_LE(out, start + windowBytes);
        result.bytes.insert(result.bytes.end(), start, out);
        if (result.status != StreamInflater::Status::Paused) break;
    }
    result.error = z.error();
    EXPECT_EQ(z.produced(), result.bytes.size());
    return result;
}

TEST(StreamInflater, GivesBackWhatZlibDeflatedInAnyWindowsAndPieces) {
    const std::vector<uint8_t> data = sample(300000, 5);
    struct Case {
        const char* what;
        int level, strategy;
        size_t pieceBytes, windowBytes;
    };
    const std::vector<Case> cases = {
        {"default level, one piece, large windows", 6, Z_DEFAULT_STRATEGY, size_t(1) << 30, size_t(1) << 20},
        {"best level, PNG-sized chunks, small windows", 9, Z_DEFAULT_STRATEGY, 8192, 1000},
        {"fixed codes, pieces of one byte", 6, Z_FIXED, 1, 65536},
        {"stored blocks, pieces and windows of odd sizes", 0, Z_DEFAULT_STRATEGY, 777, 4099},
        {"literals only", 6, Z_HUFFMAN_ONLY, 100, 70000},
        {"runs only", 6, Z_RLE, 65536 + 3, StreamInflater::kWindowSlack + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> stream = deflate(data, c.level, c.strategy);
        const Inflated got = inflateInWindows(split(stream, c.pieceBytes), c.windowBytes);
        EXPECT_EQ(got.status, StreamInflater::Status::Ended) << got.error;
        EXPECT_TRUE(got.bytes == data) << got.bytes.size() << " of " << data.size() << " bytes";
    }
}

TEST(StreamInflater, BrokenStreamsFailWithAReason) {
    const std::vector<uint8_t> data = sample(120000, 9);
    const std::vector<uint8_t> stream = deflate(data, 6, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> wrongSum = stream;
    if (!wrongSum.empty()) wrongSum.back() ^= 1;
    std::vector<uint8_t> badHeader = stream;
    badHeader[0] = 0x79;
    // A distance before the first byte: a fixed-code block whose first symbol is a match.
    const std::vector<uint8_t> farBack = {0x78, 0x01, 0x03, 0x02, 0x00, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"checksum changed", wrongSum, "is damaged"},
        {"not a zlib header", badHeader, "is damaged"},
        {"match before the start", farBack, "is damaged"},
    };
    for (const size_t cut : {size_t(1), size_t(2), size_t(3), size_t(100), stream.size() / 2, stream.size() - 5,
                             stream.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(stream.begin(), stream.begin() + cut), "ends early"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.stream.size()) + " bytes");
        const Inflated got = inflateInWindows(split(c.stream, 5000), 20000);
        EXPECT_EQ(got.status, StreamInflater::Status::Failed);
        EXPECT_EQ(got.error, c.reason);
    }
    // Flipped bits anywhere either fail or, where the flip keeps a valid stream, are caught by the
    // checksum: a stream never ends well with other bytes than it holds.
    int endedWrong = 0;
    for (size_t at = 2; at < stream.size(); at += stream.size() / 61) {
        std::vector<uint8_t> flipped = stream;
        flipped[at] ^= uint8_t(1u << (at % 8));
        const Inflated got = inflateInWindows(split(flipped, 3000), 50000);
        endedWrong += got.status == StreamInflater::Status::Ended && got.bytes != data;
    }
    EXPECT_EQ(endedWrong, 0);
}

}  // namespace
}  // namespace gz
