#pragma once
// The app's culture-aware text order for sorting names shown to users (menu entries, stickers).
//
// Three levels, each compared left to right over the whole text, the next level consulted only
// when the previous one ties:
//   1. letters folded to their lowercase base letter (ą, á, ä → a; ł → l; ż, ź → z), so accents
//      and case never separate words; symbols and spaces come before digits, digits before
//      letters; digits are compared as characters ("10" < "2");
//   2. the diacritics: a plain letter before the same letter with a mark;
//   3. case: lowercase before uppercase.
// A text that is a prefix of another sorts first. Texts equal on all three levels compare equal,
// so a stable sort keeps their relative order. Characters outside Latin-1 and Latin Extended-A
// are compared by code point after all letters.

#include <string_view>

namespace gz {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compareCultureText(std::string_view a, std::string_view b);

inline bool cultureTextLess(std::string_view a, std::string_view b) { return compareCultureText(a, b) < 0; }

}  // namespace gz
