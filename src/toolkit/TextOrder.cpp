/*
 * Orders two UTF-8 texts by turning each into a list of three-part keys and comparing the lists
 * one part at a time. keysOf() decodes the bytes, and keyOf() maps each code point to a base
 * letter, a mark weight and a case flag, using the tables for accented Latin letters.
 * compareLevel() then walks one part over both whole lists, so a later difference in letters
 * outranks an earlier one in accent or case.
 */
#include "toolkit/TextOrder.h"

#include <cstdint>
#include <vector>

namespace gz {

namespace {

struct CollationKey {
    uint32_t primary = 0;
    uint8_t secondary = 0;  // diacritic, 0 = none
    uint8_t tertiary = 0;   // 0 = lowercase or caseless, 1 = uppercase
};

// Base letter and diacritic of U+00C0..U+00FF and U+0100..U+017F, one character per code point;
// '?' marks the two non-letters (× and ÷).
constexpr char kLatin1Base[] =
    "aaaaaaaceeeeiiiidnooooo?ouuuuyts"
    "aaaaaaaceeeeiiiidnooooo?ouuuuyty";
constexpr char kLatin1Mark[] =
    "GACTDROEGACDGACDSTGACTD?SGACDAOO"
    "GACTDROEGACDGACDSTGACTD?SGACDAOD";
constexpr char kExtABase[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooorrrrrrsssssssstttttt"
    "uuuuuuuuuuuuwwyyyzzzzzzs";
constexpr char kExtAMark[] =
    "MMBBKKAACCPPVVVVSSMMBBPPKKVVCCBBPPEECCSSTTMMBBKKPOOOCCEEOAAEEVVPPSSAAEEVVOOOMMBBWWOOAAEEVVAACCEEVVEEVVSS"
    "TTMMBBRRWWKKCCCCDAAPPVVO";
// 64 and 128 characters plus the terminating zero: a dropped or extra character would shift the
// letters after it, and this stops the build.
static_assert(sizeof(kLatin1Base) == 65 && sizeof(kLatin1Mark) == 65);
static_assert(sizeof(kExtABase) == 129 && sizeof(kExtAMark) == 129);

uint8_t markWeight(char mark) {
    // Plain letters weigh 0; the order among the marks only matters between otherwise equal texts.
    constexpr char kOrder[] = "AGBCVRDWTPKESMO";
    // Weights start at 1 so that a marked letter never ties with a plain one: 'A' gives 1, 'G'
    // gives 2.
    for (uint8_t i = 0; kOrder[i]; ++i)
        if (kOrder[i] == mark) return static_cast<uint8_t>(i + 1);
    return 15;
}

// Upper and lower case alternate in this block, but which parity is uppercase changes by range:
// U+0104 is even and uppercase, U+0141 is odd and uppercase. U+0138 has no partner and, being
// even, would pass for uppercase without its exception.
bool extAUpper(uint32_t cp) {
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return false;
    if (cp == 0x178) return true;
    bool oddIsUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    return ((cp & 1u) == 1u) == oddIsUpper;
}

// The gaps keep the classes apart: symbols use their bare code point, below 0x100, so they stay
// under the digits.
constexpr uint32_t kDigitBase = 0x10000;
constexpr uint32_t kLetterBase = 0x20000;
constexpr uint32_t kOtherBase = 0x30000;

CollationKey keyOf(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return {kLetterBase + (cp - 'a'), 0, 0};
    if (cp >= 'A' && cp <= 'Z') return {kLetterBase + (cp - 'A'), 0, 1};
    if (cp >= '0' && cp <= '9') return {kDigitBase + (cp - '0'), 0, 0};
    if (cp >= 0xC0 && cp <= 0xFF) {
        char base = kLatin1Base[cp - 0xC0];
        if (base == '?') return {cp, 0, 0};
        bool upper = cp <= 0xDE;
        return {kLetterBase + static_cast<uint32_t>(base - 'a'), markWeight(kLatin1Mark[cp - 0xC0]),
                static_cast<uint8_t>(upper ? 1 : 0)};
    }
    if (cp >= 0x100 && cp <= 0x17F) {
        return {kLetterBase + static_cast<uint32_t>(kExtABase[cp - 0x100] - 'a'), markWeight(kExtAMark[cp - 0x100]),
                static_cast<uint8_t>(extAUpper(cp) ? 1 : 0)};
    }
    // Spaces, punctuation and Latin-1 symbols before digits; everything else after the letters.
    if (cp < 0xC0) return {cp, 0, 0};
    return {kOtherBase + cp, 0, 0};
}

// UTF-8 to collation keys; a byte that does not start a valid sequence stands for itself.
std::vector<CollationKey> keysOf(std::string_view text) {
    std::vector<CollationKey> keys;
    keys.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        uint32_t cp = b;
        size_t len = 1;
        if (b >= 0xC0 && b < 0xE0)
            len = 2, cp = b & 0x1Fu;
        else if (b >= 0xE0 && b < 0xF0)
            len = 3, cp = b & 0x0Fu;
        else if (b >= 0xF0 && b < 0xF8)
            len = 4, cp = b & 0x07u;
        bool valid = len == 1 || i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0u) != 0x80u)
                valid = false;
            else
                cp = (cp << 6) | (c & 0x3Fu);
        }
        // A broken sequence consumes one byte only, so decoding resumes at the next byte. A lone
        // 0xE9 gets the key of U+00E9.
        if (!valid) {
            cp = b;
            len = 1;
        }
        keys.push_back(keyOf(cp));
        i += len;
    }
    return keys;
}

template <class Level>
int compareLevel(const std::vector<CollationKey>& a, const std::vector<CollationKey>& b, Level level) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto x = level(a[i]), y = level(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Only the primary level can end here with unequal sizes; later levels run after it has tied,
    // hence on lists of equal length.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

// "Ab" sorts before "ac" on letters alone; "a" and "A" tie on letters and marks, and case puts "a"
// first.
int compareCultureText(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    auto ka = keysOf(a), kb = keysOf(b);
    if (int c = compareLevel(ka, kb, [](const CollationKey& k) { return k.primary; })) return c;
    if (int c = compareLevel(ka, kb, [](const CollationKey& k) { return k.secondary; })) return c;
    return compareLevel(ka, kb, [](const CollationKey& k) { return k.tertiary; });
}

}  // namespace gz
