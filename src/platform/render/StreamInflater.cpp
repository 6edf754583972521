#include "platform/render/StreamInflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace gz {
namespace {

// The bit reader loads the stream's bytes as little-endian words.
static_assert(std::endian::native == std::endian::little);

// Compressed bytes copied out of the pieces at a time, and the zeros after the last of them.
constexpr size_t kStageBytes = size_t(64) << 10;
constexpr size_t kStagePad = 64;

constexpr unsigned kLitlenRoot = 11, kDistRoot = 8, kCodeLengthRoot = 7;

// A table entry: the bits its code takes (0-3), the extra bits after it (4-7), what it is (8-11)
// and its value (16-31). A subtable pointer takes the root's bits, gives its own width as extra
// bits and its start as value. Literals of the literal/length code give their count of bytes (one,
// or two where two short codes follow each other within the root's bits) in place of extra bits.
enum Kind : uint32_t { kInvalid = 0, kLiteral = 1, kLength = 2, kEnd = 3, kSubtable = 4 };
constexpr uint32_t entry(Kind kind, uint32_t extra, uint32_t value) { return value << 16 | kind << 8 | extra << 4; }
inline Kind kindOf(uint32_t e) { return Kind((e >> 8) & 15); }

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct SymbolEntries {
    uint32_t litlen[288], dist[32], codeLength[19];
    SymbolEntries() {
        for (uint32_t s = 0; s < 288; ++s)
            litlen[s] = s < 256    ? entry(kLiteral, 1, s)
                        : s == 256 ? entry(kEnd, 0, 0)
                        : s < 286  ? entry(kLength, kLengthExtra[s - 257], kLengthBase[s - 257])
                                   : entry(kInvalid, 0, 0);
        for (uint32_t s = 0; s < 32; ++s) dist[s] = s < 30 ? entry(kLength, kDistExtra[s], kDistBase[s]) : entry(kInvalid, 0, 0);
        for (uint32_t s = 0; s < 19; ++s) codeLength[s] = entry(kLiteral, 0, s);
    }
};
const SymbolEntries& symbolEntries() {
    static const SymbolEntries entries;
    return entries;
}

// Each byte with its bits in the opposite order: codes are packed from their first bit down.
constexpr auto kReversedBytes = [] {
    std::array<uint8_t, 256> r{};
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned b = 0; b < 8; ++b) r[i] |= uint8_t(((i >> b) & 1) << (7 - b));
    return r;
}();

// The lookup table of a canonical code with `count` symbols of the given code lengths: indexed by
// the next `root` bits, longer codes through subtables as wide as the longest code needs. False on
// a set of lengths no code has (over-subscribed, or incomplete beyond the one-code case the format
// allows). A table without any code fails every lookup.
bool buildTable(uint32_t* table, unsigned root, const uint8_t* lengths, unsigned count, const uint32_t* entries) {
    unsigned perLength[16] = {};
    for (unsigned i = 0; i < count; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    unsigned longest = 0;
    for (unsigned len = 1; len < 16; ++len)
        if (perLength[len]) longest = len;
    int left = 1;
    for (unsigned len = 1; len < 16; ++len) {
        left = (left << 1) - int(perLength[len]);
        if (left < 0) return false;
    }
    if (left > 0 && longest > 1) return false;
    // Entries no code reaches (of an incomplete or empty code) fail their lookups.
    std::fill(table, table + (size_t(1) << root), 0u);
    if (longest == 0) return true;
    unsigned next[16] = {};
    for (unsigned len = 1, code = 0; len < 16; ++len) next[len] = code = (code + perLength[len - 1]) << 1;
    const unsigned subBits = longest > root ? longest - root : 0;
    uint32_t used = uint32_t(1) << root;
    for (unsigned sym = 0; sym < count; ++sym) {
        const unsigned len = lengths[sym];
        if (!len) continue;
        const unsigned code = next[len]++;
        const unsigned reversed = (unsigned(kReversedBytes[code & 0xff]) << 8 | kReversedBytes[code >> 8]) >> (16 - len);
        if (len <= root) {
            for (unsigned j = reversed; j < (1u << root); j += 1u << len) table[j] = entries[sym] | len;
            continue;
        }
        const unsigned prefix = reversed & ((1u << root) - 1);
        if (kindOf(table[prefix]) != kSubtable) {
            table[prefix] = entry(kSubtable, subBits, used) | root;
            used += uint32_t(1) << subBits;
        }
        const uint32_t start = table[prefix] >> 16;
        for (unsigned j = reversed >> root; j < (1u << subBits); j += 1u << (len - root))
            table[start + j] = entries[sym] | (len - root);
    }
    return true;
}

// The root of a literal/length table with every pair of literals whose codes fit the root's bits
// together in one entry: photos' image data is mostly literals, and this halves their lookups.
void pairLiterals(const uint32_t* table, uint32_t* paired) {
    for (uint32_t i = 0; i < (1u << kLitlenRoot); ++i) {
        const uint32_t first = table[i];
        paired[i] = first;
        if (kindOf(first) != kLiteral) continue;
        const uint32_t firstBits = first & 15, second = table[i >> firstBits];
        if (kindOf(second) != kLiteral || firstBits + (second & 15) > kLitlenRoot) continue;
        paired[i] = entry(kLiteral, 2, (first >> 16) | (second >> 16) << 8) | (firstBits + (second & 15));
    }
}

}  // namespace

struct StreamInflater::Tables {
    uint32_t litlenPaired[1 << kLitlenRoot];
    uint32_t litlen[(1 << kLitlenRoot) + 288 * (1 << (15 - kLitlenRoot))];
    uint32_t dist[(1 << kDistRoot) + 32 * (1 << (15 - kDistRoot))];
    uint32_t codeLength[1 << kCodeLengthRoot];
};

StreamInflater::StreamInflater(std::vector<std::span<const uint8_t>> pieces)
    : pieces_(std::move(pieces)), stage_(kStageBytes + kStagePad), tables_(std::make_unique<Tables>()) {
    in_ = stageEnd_ = stage_.data();
    restage();
}

StreamInflater::~StreamInflater() = default;

StreamInflater::Status StreamInflater::fail(const char* reason) {
    // Past the last byte the reader sees zeros, which may look like any damage: a stream read beyond
    // its end was cut short.
    const uint64_t readBits = uint64_t(in_ - stage_.data()) * 8 - bitsleft_;
    if (allStaged_ && readBits > uint64_t(stageEnd_ - stage_.data()) * 8) reason = "ends early";
    if (error_.empty()) error_ = reason;
    return Status::Failed;
}

bool StreamInflater::refuse(const char* reason) {
    fail(reason);
    return false;
}

// Moves what is left of the stage to its front and tops it up from the pieces. False once the
// reader has gone so far past the last byte that it must have read beyond the stream.
bool StreamInflater::restage() {
    if (allStaged_) return in_ <= inFastEnd_;
    uint8_t* base = stage_.data();
    const size_t kept = size_t(stageEnd_ - in_);
    std::memmove(base, in_, kept);
    size_t filled = kept;
    while (filled < kStageBytes && nextPiece_ < pieces_.size()) {
        const std::span<const uint8_t> piece = pieces_[nextPiece_];
        const size_t n = std::min(piece.size() - pieceOffset_, kStageBytes - filled);
        std::memcpy(base + filled, piece.data() + pieceOffset_, n);
        filled += n;
        pieceOffset_ += n;
        if (pieceOffset_ == piece.size()) ++nextPiece_, pieceOffset_ = 0;
    }
    in_ = base;
    stageEnd_ = base + filled;
    allStaged_ = nextPiece_ == pieces_.size();
    if (allStaged_) std::memset(base + filled, 0, kStagePad);
    // Room for two word loads past the limit: real bytes, or the zeros after the last ones.
    inFastEnd_ = allStaged_ ? stageEnd_ + 16 : stageEnd_ - 32;
    return in_ <= inFastEnd_;
}

// The bit reader: bits taken from the bottom of bitbuf_, refilled a word at a time so that at least
// 56 bits are at hand; the bits above the count are the stream's next ones (or zeros).
#define GZ_REFILL(bb, bl, in)                                          \
    do {                                                               \
        uint64_t word;                                                 \
        std::memcpy(&word, in, 8);                                     \
        bb |= word << bl;                                              \
        in += (63 - bl) >> 3;                                          \
        bl |= 56;                                                      \
    } while (0)

// At least n bits in the bit buffer (n <= 56), restaging the input when its fast part is used up;
// false when the stream has no more.
bool StreamInflater::need(unsigned n) {
    if (bitsleft_ >= n) return true;
    if (in_ > inFastEnd_ && !restage()) return false;
    GZ_REFILL(bitbuf_, bitsleft_, in_);
    return true;
}

// The next n bits of the stream, lowest first.
uint32_t StreamInflater::take(unsigned n) {
    const uint32_t v = uint32_t(bitbuf_ & ((uint64_t(1) << n) - 1));
    bitbuf_ >>= n;
    bitsleft_ -= n;
    return v;
}

bool StreamInflater::readBlockHeader() {
    if (!readZlibHeader_) {
        if (!need(16)) return refuse("ends early");
        const uint32_t cmf = take(8), flg = take(8);
        if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
            return refuse("is damaged");
        readZlibHeader_ = true;
    }
    if (!need(3)) return refuse("ends early");
    finalBlock_ = take(1);
    const uint32_t type = take(2);
    if (type == 0) {
        take(bitsleft_ % 8);
        if (!need(32)) return refuse("ends early");
        const uint32_t len = take(16), nlen = take(16);
        if ((len ^ 0xffff) != nlen) return refuse("is damaged");
        storedLeft_ = len;
        block_ = Block::Stored;
        return true;
    }
    if (type == 1) {
        uint8_t lengths[288 + 32];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        std::fill(lengths + 288, lengths + 320, 5);
        const SymbolEntries& e = symbolEntries();
        if (!buildTable(tables_->litlen, kLitlenRoot, lengths, 288, e.litlen) ||
            !buildTable(tables_->dist, kDistRoot, lengths + 288, 32, e.dist))
            return refuse("is damaged");
        pairLiterals(tables_->litlen, tables_->litlenPaired);
        block_ = Block::Huffman;
        return true;
    }
    if (type == 2) {
        if (!readDynamicTables()) return false;
        block_ = Block::Huffman;
        return true;
    }
    return refuse("is damaged");
}

bool StreamInflater::readDynamicTables() {
    if (!need(14)) return refuse("ends early");
    const unsigned literals = take(5) + 257, distances = take(5) + 1, codes = take(4) + 4;
    if (literals > 286 || distances > 30) return refuse("is damaged");
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < codes; ++i) {
        if (!need(3)) return refuse("ends early");
        codeLengths[kCodeLengthOrder[i]] = uint8_t(take(3));
    }
    const SymbolEntries& e = symbolEntries();
    if (!buildTable(tables_->codeLength, kCodeLengthRoot, codeLengths, 19, e.codeLength)) return refuse("is damaged");
    uint8_t lengths[288 + 32] = {};
    for (unsigned i = 0; i < literals + distances;) {
        if (!need(7 + 7)) return refuse("ends early");
        const uint32_t c = tables_->codeLength[bitbuf_ & ((1u << kCodeLengthRoot) - 1)];
        if (kindOf(c) != kLiteral) return refuse("is damaged");
        take(c & 15);
        const unsigned sym = c >> 16;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        if (sym == 16 && i == 0) return refuse("is damaged");
        const uint8_t repeated = sym == 16 ? lengths[i - 1] : 0;
        const unsigned times = sym == 16 ? 3 + take(2) : sym == 17 ? 3 + take(3) : 11 + take(7);
        if (i + times > literals + distances) return refuse("is damaged");
        std::fill(lengths + i, lengths + i + times, repeated);
        i += times;
    }
    if (lengths[256] == 0) return refuse("is damaged");
    if (!buildTable(tables_->litlen, kLitlenRoot, lengths, literals, e.litlen) ||
        !buildTable(tables_->dist, kDistRoot, lengths + literals, distances, e.dist))
        return refuse("is damaged");
    pairLiterals(tables_->litlen, tables_->litlenPaired);
    return true;
}

bool StreamInflater::readTrailer() {
    bitbuf_ >>= bitsleft_ % 8;
    bitsleft_ -= bitsleft_ % 8;
    if (bitsleft_ < 32) {
        if (in_ > inFastEnd_ && !restage()) return refuse("ends early");
        GZ_REFILL(bitbuf_, bitsleft_, in_);
    }
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        stored = stored << 8 | uint32_t(bitbuf_ & 0xff);
        bitbuf_ >>= 8;
        bitsleft_ -= 8;
    }
    // The bytes read end where the bit buffer's whole bytes begin.
    if (allStaged_ && in_ - bitsleft_ / 8 > stageEnd_) return refuse("ends early");
    if (stored != adler_) return refuse("is damaged");
    return true;
}

StreamInflater::Status StreamInflater::inflate(uint8_t*& out, uint8_t* end, const uint8_t* history) {
    if (!error_.empty()) return Status::Failed;
    if (block_ == Block::Done) return Status::Ended;
    if (size_t(end - out) < kWindowSlack) return Status::Paused;
    uint8_t* const start = out;
    uint8_t* const fastEnd = end - kWindowSlack;
    Status status = Status::Paused;
    for (;;) {
        if (block_ == Block::Header) {
            if (!readBlockHeader()) {
                status = Status::Failed;
                break;
            }
        }
        if (block_ == Block::Stored) {
            // Whole bytes still in the bit buffer come first, then the stage's bytes as they are.
            while (storedLeft_ > 0 && bitsleft_ >= 8 && out < end) {
                *out++ = uint8_t(bitbuf_);
                bitbuf_ >>= 8;
                bitsleft_ -= 8;
                --storedLeft_;
            }
            if (storedLeft_ > 0 && bitsleft_ == 0) bitbuf_ = 0;
            while (storedLeft_ > 0 && bitsleft_ == 0 && out < fastEnd) {
                if (in_ >= stageEnd_) {
                    if (allStaged_) {
                        status = fail("ends early");
                        break;
                    }
                    restage();
                    continue;
                }
                const size_t n = std::min({size_t(storedLeft_), size_t(stageEnd_ - in_), size_t(end - out)});
                std::memcpy(out, in_, n);
                in_ += n, out += n;
                storedLeft_ -= uint32_t(n);
            }
            if (status == Status::Failed) break;
            if (storedLeft_ > 0) break;  // the window is full
            block_ = finalBlock_ ? Block::Done : Block::Header;
        } else if (block_ == Block::Huffman) {
            const uint32_t* const litlen = tables_->litlen;
            const uint32_t* const paired = tables_->litlenPaired;
            const uint32_t* const dist = tables_->dist;
            // All state in locals: bytes written through `out` might alias any member or the
            // caller's pointer, which would keep the compiler reloading them after every store.
            uint64_t bb = bitbuf_;
            unsigned bl = bitsleft_;
            const uint8_t* in = in_;
            const uint8_t* inFastEnd = inFastEnd_;
            uint8_t* o = out;
            bool blockEnded = false, damaged = false, endedEarly = false;
            // The root from `first`, subtables from `table`.
            auto lookup = [&bb, &bl](const uint32_t* first, const uint32_t* table, unsigned root) {
                uint32_t e = first[bb & ((1u << root) - 1)];
                if (kindOf(e) == kSubtable) {
                    bb >>= root;
                    bl -= root;
                    e = table[(e >> 16) + (bb & ((1u << ((e >> 4) & 15)) - 1))];
                }
                bb >>= e & 15;
                bl -= e & 15;
                return e;
            };
            auto extra = [&bb, &bl](uint32_t e) {
                const unsigned n = (e >> 4) & 15;
                const uint32_t v = (e >> 16) + uint32_t(bb & ((uint64_t(1) << n) - 1));
                bb >>= n;
                bl -= n;
                return v;
            };
            for (;;) {
                if (o > fastEnd) break;
                if (in > inFastEnd) {
                    in_ = in;
                    if (!restage()) {
                        endedEarly = true;
                        break;
                    }
                    in = in_;
                    inFastEnd = inFastEnd_;
                }
                GZ_REFILL(bb, bl, in);
                // Up to three lookups of literals from one refill (15 bits each at most), each
                // writing two bytes and keeping one or both.
                auto put = [&o](uint32_t e) {
                    const uint16_t bytes = uint16_t(e >> 16);
                    std::memcpy(o, &bytes, 2);
                    o += (e >> 4) & 15;
                };
                uint32_t e = lookup(paired, litlen, kLitlenRoot);
                if (kindOf(e) == kLiteral) {
                    put(e);
                    e = lookup(paired, litlen, kLitlenRoot);
                    if (kindOf(e) == kLiteral) {
                        put(e);
                        e = lookup(paired, litlen, kLitlenRoot);
                        if (kindOf(e) == kLiteral) {
                            put(e);
                            continue;
                        }
                    }
                    GZ_REFILL(bb, bl, in);
                }
                if (kindOf(e) != kLength) {
                    blockEnded = kindOf(e) == kEnd;
                    damaged = !blockEnded;
                    break;
                }
                // Length extra bits, distance code and its extra bits: 48 bits at most.
                const uint32_t length = extra(e);
                const uint32_t d = lookup(dist, dist, kDistRoot);
                if (kindOf(d) != kLength) {
                    damaged = true;
                    break;
                }
                const uint32_t distance = extra(d);
                if (distance > size_t(o - history)) {
                    damaged = true;
                    break;
                }
                uint8_t* dst = o;
                const uint8_t* src = o - distance;
                uint8_t* const stop = o + length;
                if (distance >= 16) {
                    // Sixteen bytes at a time, each read from bytes already written; up to 15 bytes
                    // past the end. Most matches in photos take one step.
                    do {
                        std::memcpy(dst, src, 16);
                        dst += 16, src += 16;
                    } while (dst < stop);
                } else if (distance >= 8) {
                    // Whole words, likewise; up to 7 bytes past the end.
                    do {
                        std::memcpy(dst, src, 8);
                        dst += 8, src += 8;
                    } while (dst < stop);
                } else if (distance == 1) {
                    std::memset(dst, *src, length);
                } else {
                    while (dst < stop) *dst++ = *src++;
                }
                o = stop;
            }
            bitbuf_ = bb, bitsleft_ = bl, in_ = in, out = o;
            if (damaged || endedEarly) {
                status = fail(damaged ? "is damaged" : "ends early");
                break;
            }
            if (!blockEnded) break;  // the window is full
            block_ = finalBlock_ ? Block::Done : Block::Header;
        }
        if (block_ == Block::Done) {
            status = Status::Ended;
            break;
        }
    }
    adler_ = libdeflate_adler32(adler_, start, size_t(out - start));
    produced_ += uint64_t(out - start);
    if (status == Status::Ended && !readTrailer()) return Status::Failed;
    return status;
}

#undef GZ_REFILL

}  // namespace gz
