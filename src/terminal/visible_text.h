// User text typed in the terminal's character set, as it goes into a
// message: its control characters written out (messages/visible_text.h has
// the rule for UTF-8 text).
#pragma once

#include <string>
#include <string_view>

#include "messages/visible_text.h"

namespace tavelin {

struct Charset;

// `text` in `charset`, the set the user typed it in, given back as UTF-8
// like every message text, its control characters written out. In a
// single-byte set such as latin-5 its letters are letters (İ, ş, ğ); its C1
// bytes 0x80–0x9F, and the few bytes whose character code page 857 lacks,
// are written as octal escapes.
std::string visible_text(std::string_view text, const Charset& charset);

}  // namespace tavelin
