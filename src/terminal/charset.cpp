#include "terminal/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "messages/locale_name.h"
#include "screen/cp857.h"

namespace tavelin {
namespace {

// One character through an iconv conversion; nothing when it does not
// convert to exactly `want` bytes.
std::optional<std::string> convert(iconv_t cd, std::string input, std::size_t want) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::string output(8, '\0');
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
    return std::nullopt;
  }
  output.resize(output.size() - out_left);
  if (want != 0 && output.size() != want) return std::nullopt;
  return output;
}

std::string utf32le(char32_t ch) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((ch >> (8 * i)) & 0xFF);
  return bytes;
}

char32_t from_utf32le(const std::string& bytes) {
  char32_t ch = 0;
  for (int i = 3; i >= 0; --i) ch = (ch << 8) | static_cast<unsigned char>(bytes[i]);
  return ch;
}

// Bytes a single-byte terminal shows as characters: never C0 or C1 controls.
bool printable_byte(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
}

void fill_output_table(Charset& charset, iconv_t to_set) {
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = cp857_to_unicode(static_cast<std::uint8_t>(code));
    const std::optional<std::string> byte = convert(to_set, utf32le(ch), 1);
    if (byte && printable_byte(static_cast<unsigned char>((*byte)[0]))) {
      charset.byte_of_code[code] = static_cast<std::uint8_t>((*byte)[0]);
    }
  }
}

void fill_input_table(Charset& charset, iconv_t from_set) {
  for (int byte = 0; byte < 256; ++byte) {
    if (!printable_byte(static_cast<unsigned char>(byte))) continue;
    const std::optional<std::string> ch =
        convert(from_set, std::string(1, static_cast<char>(byte)), 4);
    if (!ch) continue;
    const int code = unicode_to_cp857(from_utf32le(*ch));
    if (code > 0) charset.code_of_byte[byte] = static_cast<std::uint8_t>(code);
  }
}

// iconv_open answers (iconv_t)-1 for a set it does not know.
bool opened(iconv_t cd) {
  return reinterpret_cast<std::intptr_t>(cd) != -1;
}

Charset ascii_charset() {
  Charset charset;
  charset.utf8 = false;
  for (int c = 0x20; c < 0x7F; ++c) {
    charset.byte_of_code[c] = static_cast<std::uint8_t>(c);
    charset.code_of_byte[c] = static_cast<std::uint8_t>(c);
  }
  return charset;
}

// The first of LC_ALL, LC_CTYPE and LANG that is set to a well-formed
// name: the name that decides the character set.
std::string_view locale_name_from_environment() {
  return locale_from_environment({"LC_ALL", "LC_CTYPE", "LANG"});
}

// The set a locale name states after its dot: "ISO-8859-9" of
// "tr_TR.ISO-8859-9@euro"; empty when it states none.
std::string codeset_part(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return std::string(name.substr(0, name.find('@')));
}

Charset charset_of_codeset(const std::string& codeset) {
  if (names_utf8(codeset)) return utf8_charset();
  return single_byte_charset(codeset);
}

}  // namespace

Charset utf8_charset() {
  return Charset{};
}

Charset single_byte_charset(const std::string& codeset) {
  Charset charset = ascii_charset();
  const iconv_t to_set = iconv_open(codeset.c_str(), "UTF-32LE");
  const iconv_t from_set = iconv_open("UTF-32LE", codeset.c_str());
  if (opened(to_set) && opened(from_set)) {
    charset.byte_of_code = {};
    charset.code_of_byte = {};
    fill_output_table(charset, to_set);
    fill_input_table(charset, from_set);
  }
  if (opened(to_set)) iconv_close(to_set);
  if (opened(from_set)) iconv_close(from_set);
  return charset;
}

Charset locale_charset() {
  // The C library reads the variables itself below.
  forget_malformed_locale_names();
  // A name that states UTF-8 means UTF-8, installed or not: the locale is
  // not loaded for it, nor its tables mapped for good.
  if (names_utf8(locale_name_from_environment())) return utf8_charset();
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string own = before != nullptr ? before : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // The named locale is not installed here (common over ssh): its name
    // still says which set the terminal speaks.
    const std::string stated = codeset_part(locale_name_from_environment());
    return stated.empty() ? ascii_charset() : charset_of_codeset(stated);
  }
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, own.c_str());
  return charset_of_codeset(codeset);
}

bool names_utf8(std::string_view locale_name) {
  std::string name(locale_name);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

void append_code(std::string& out, std::uint8_t code, const Charset& charset) {
  if (charset.utf8) {
    append_utf8(out, code);
  } else if (const std::uint8_t byte = charset.byte_of_code[code]; byte != 0) {
    out += static_cast<char>(byte);
  } else {
    out += plain_latin(code);
  }
}

std::string encode_text(std::string_view utf8, const Charset& charset) {
  if (charset.utf8) return std::string(utf8);
  std::string out;
  for (const std::uint8_t code : to_cells(utf8)) append_code(out, code, charset);
  return out;
}

}  // namespace tavelin
