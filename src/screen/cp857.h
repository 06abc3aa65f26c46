// Code page 857 (Turkish DOS) ↔ Unicode, the encoding of every console cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelin {

// The character a cell code shows on the PC text screen. Code 0 shows blank;
// codes 1–31 and 127 show the PC's graphic glyphs; undefined codes show U+FFFD.
char32_t cp857_to_unicode(std::uint8_t code);

// The code page 857 code of a Unicode character, or -1 when it has none.
// Only printable characters are mapped (no control codes).
int unicode_to_cp857(char32_t ch);

// A printable ASCII character that stands for a cell code on a terminal
// whose character set lacks it: the plain letter of an accented or Turkish
// letter (ı→i, İ→I, ş→s, ğ→g, ç→c …), '-', '|' and '+' for box lines and
// corners, '#' for blocks and shades, a look-alike for a few signs, '?' for
// the rest.
char plain_latin(std::uint8_t code);

// Appends the UTF-8 form of a cell code (what the terminal is sent).
void append_utf8(std::string& out, std::uint8_t code);
// Appends the UTF-8 form of any Unicode character up to U+10FFFF.
void append_utf8_char(std::string& out, char32_t ch);

// Turns a program text into cell codes, one per character. The text is UTF-8;
// a byte that does not start a valid UTF-8 sequence is taken as a code page
// 857 byte as it stands, so raw code page texts work too. A character that
// code page 857 lacks becomes '?'.
std::basic_string<std::uint8_t> to_cells(std::string_view text);

// One step of UTF-8 decoding: the character at the start of `text` and its
// length in bytes; length 0 when the bytes are not (yet) a valid sequence.
struct Utf8Step {
  char32_t ch;
  int length;
};
Utf8Step decode_utf8(std::string_view text);

}  // namespace tavelin
