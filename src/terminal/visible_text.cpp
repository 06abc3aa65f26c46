#include "terminal/visible_text.h"

#include "screen/cp857.h"
#include "terminal/charset.h"

namespace tavelin {

std::string visible_text(std::string_view text, const Charset& charset) {
  if (charset.utf8) return visible_text(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (append_visible_ascii(out, byte)) continue;
    // Code page 857 has every letter of latin-5 and none of the C1 controls.
    const std::uint8_t code = byte >= 0xA0 ? charset.code_of_byte[byte] : 0;
    if (code != 0) {
      append_utf8(out, code);
    } else {
      append_octal_escape(out, byte);
    }
  }
  return out;
}

}  // namespace tavelin
