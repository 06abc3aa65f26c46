// The character set the terminal speaks, from the locale: UTF-8, or a
// single-byte set such as ISO-8859-9 (latin-5) or plain ASCII. Read once when
// the terminal opens and handed, as a plain value, to the presenter (which
// encodes the cells with it) and to the key decoder (which reads typed bytes
// with it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavelin {

struct Charset {
  bool utf8 = true;
  // For a single-byte set: the byte of each code page 857 code, 0 where the
  // set lacks its character. Only printable bytes appear, never 0x80–0x9F,
  // which 8-bit terminals take for control codes.
  std::array<std::uint8_t, 256> byte_of_code{};
  // The code page 857 code of each byte a single-byte set sends, 0 where
  // code page 857 lacks its character.
  std::array<std::uint8_t, 256> code_of_byte{};
};

Charset utf8_charset();
// A single-byte set by its iconv name ("ISO-8859-9", "ANSI_X3.4-1968", …);
// ASCII when iconv does not know the name.
Charset single_byte_charset(const std::string& codeset);
// The set of the user's locale (LC_ALL, LC_CTYPE, LANG; a name that is not
// well formed counts as not set, and is unset). A name that says UTF-8 means
// UTF-8, installed or not; where the named locale is not installed, a name
// that says another set (xx_YY.ISO-8859-9) still counts; otherwise ASCII.
// Leaves the program's own locale as it was.
Charset locale_charset();

// Whether a locale name or a codeset names UTF-8, in any spelling and
// anywhere in it, as tmux decides: "tr_TR.UTF-8", "en_US.utf8", "UTF-8"
// (macOS Terminal's LC_CTYPE), "xx_YY.UTF-8@mod".
bool names_utf8(std::string_view locale_name);

// Appends code page 857 code `code` as the set shows it: its own byte or
// UTF-8, else a plain Latin letter or sign that stands for it, else '?'.
void append_code(std::string& out, std::uint8_t code, const Charset& charset);
// A program text (UTF-8) as the set writes it, with the same substitutes.
std::string encode_text(std::string_view utf8, const Charset& charset);

}  // namespace tavelin
