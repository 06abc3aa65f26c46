#include "messages/visible_text.h"

#include "screen/cp857.h"

namespace tavelin {

void append_octal_escape(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool append_visible_ascii(std::string& out, unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) {
    out += '^';
    out += static_cast<char>(byte ^ 0x40);  // ESC 0x1B is ^[, DEL 0x7F is ^?
  } else if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    return false;
  }
  return true;
}

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (append_visible_ascii(out, byte)) {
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
          append_octal_escape(out, part);
        }
      }
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace tavelin
