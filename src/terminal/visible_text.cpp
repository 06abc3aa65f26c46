#include "terminal/visible_text.h"

#include "screen/cp857.h"
#include "terminal/charset.h"

namespace tavelin {
namespace {

void append_octal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

void append_caret(std::string& out, unsigned char byte) {
  out += '^';
  out += static_cast<char>(byte ^ 0x40);  // ESC 0x1B is ^[, DEL 0x7F is ^?
}

// A byte below 0x80 as it is, or written out when it is a control
// character; false for the bytes above.
bool append_ascii(std::string& out, unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) {
    append_caret(out, byte);
  } else if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string visible_text(std::string_view text, const Charset& charset) {
  if (charset.utf8) return visible_text(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (append_ascii(out, byte)) continue;
    // Code page 857 has every letter of latin-5 and none of the C1 controls.
    const std::uint8_t code = byte >= 0xA0 ? charset.code_of_byte[byte] : 0;
    if (code != 0) {
      append_utf8(out, code);
    } else {
      append_octal(out, byte);
    }
  }
  return out;
}

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (append_ascii(out, byte)) {
      text.remove_prefix(1);
    } else {
      const Utf8Step step = decode_utf8(text);
      const bool shown_as_is = step.length > 0 && step.ch >= 0xA0;
      const std::size_t length = step.length > 0 ? static_cast<std::size_t>(step.length) : 1;
      for (std::size_t i = 0; i < length; ++i) {
        const auto part = static_cast<unsigned char>(text[i]);
        if (shown_as_is) {
          out += static_cast<char>(part);
        } else {
          append_octal(out, part);
        }
      }
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace tavelin
