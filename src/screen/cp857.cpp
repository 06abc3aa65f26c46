#include "screen/cp857.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavelin {
namespace {

// Codes 0x80–0xFF; 0 where code page 857 defines no character.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x0131, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x0130, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x015E, 0x015F,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x011E, 0x011F,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00BA, 0x00AA, 0x00CA, 0x00CB, 0x00C8, 0x0000, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x0000,  // 0xE0
    0x00D7, 0x00DA, 0x00DB, 0x00D9, 0x00EC, 0x00FF, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x0000, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// Codes 0x00–0x1F as the PC text screen shows them (0 stays blank).
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};

// The plain stand-in of codes 0x80–0xFF, in the order of kHigh.
constexpr std::string_view kPlainHigh =
    "Cueaaaac"
    "eeeiiiAA"
    "EaAooouu"
    "IOUo\?OSs"  // 0x80–0x9F
    "aiounNGg"
    "\?\?-\?\?!<>"
    "###|+AAA"
    "\?+|++cY+"  // 0xA0–0xBF
    "++++-+aA"
    "+++++-+\?"
    "oaEEE\?II"
    "I++##|I#"  // 0xC0–0xDF
    "OsOOoOu\?"
    "xUUUiy-'"
    "-+\?\?\?\?/,"
    "o\".132# ";  // 0xE0–0xFF
static_assert(kPlainHigh.size() == 128);

}  // namespace

char plain_latin(std::uint8_t code) {
  if (code == 0) return ' ';
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code < 0x80) return '?';  // the PC's graphic glyphs
  return kPlainHigh[code - 0x80];
}

char32_t cp857_to_unicode(std::uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  const char16_t u = kHigh[code - 0x80];
  return u == 0 ? char32_t{0xFFFD} : char32_t{u};
}

namespace {

// The high codes by their character, sorted at compile time: every text the
// screens draw is looked up here, the banner's blocks and the frames' lines
// at every start.
struct HighCode {
  char16_t ch;
  std::uint8_t code;
};

constexpr auto kHighByCharacter = [] {
  std::array<HighCode, 128> codes{};
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    codes[i] = HighCode{kHigh[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  std::sort(codes.begin(), codes.end(),
            [](const HighCode& a, const HighCode& b) { return a.ch < b.ch; });
  return codes;
}();
// One code per character, so the search finds the one there is.
static_assert(std::adjacent_find(kHighByCharacter.begin(), kHighByCharacter.end(),
                                 [](const HighCode& a, const HighCode& b) {
                                   return a.ch != 0 && a.ch == b.ch;
                                 }) == kHighByCharacter.end());

}  // namespace

int unicode_to_cp857(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  if (ch < 0x80 || ch > 0xFFFF) return -1;
  const auto* found =
      std::lower_bound(kHighByCharacter.begin(), kHighByCharacter.end(), ch,
                       [](const HighCode& entry, char32_t wanted) { return entry.ch < wanted; });
  if (found == kHighByCharacter.end() || found->ch != ch || ch == 0) return -1;
  return found->code;
}

void append_utf8(std::string& out, std::uint8_t code) {
  if (code >= 0x20 && code < 0x7F) {
    out.push_back(static_cast<char>(code));
    return;
  }
  append_utf8_char(out, cp857_to_unicode(code));
}

void append_utf8_char(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

Utf8Step decode_utf8(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1};
  int length = 0;
  char32_t ch = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < static_cast<std::size_t>(length)) return {0, 0};
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {0, 0};
    ch = (ch << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {0, 0};
  return {ch, length};
}

std::basic_string<std::uint8_t> to_cells(std::string_view text) {
  std::basic_string<std::uint8_t> cells;
  cells.reserve(text.size());
  while (!text.empty()) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {  // ASCII is its own code: most text is
      cells.push_back(static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const Utf8Step step = decode_utf8(text);
    if (step.length == 0) {
      cells.push_back(static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const int code = step.ch < 0x80 ? static_cast<int>(step.ch) : unicode_to_cp857(step.ch);
    cells.push_back(code < 0 ? std::uint8_t{'?'} : static_cast<std::uint8_t>(code));
    text.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return cells;
}

}  // namespace tavelin
