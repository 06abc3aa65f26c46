// Text that came from the user (TERM, an option, a file name) as it goes
// into a message on a terminal: its control characters written out, so
// that none of them can act on the terminal that shows the message.
#pragma once

#include <string>
#include <string_view>

namespace tavelin {

struct Charset;

// `text` with every control character made visible: C0 controls and DEL in
// caret notation (ESC as ^[, DEL as ^?), C1 controls and bytes that form no
// UTF-8 as octal escapes (\302\233, \377). Everything else, UTF-8 letters
// included, as it stands.
std::string visible_text(std::string_view text);
// The same for text in `charset`, the set the user typed it in, given back
// as UTF-8 like every message text. In a single-byte set such as latin-5 its
// letters are letters (İ, ş, ğ); its C1 bytes 0x80–0x9F, and the few bytes
// whose character code page 857 lacks, are written as octal escapes.
std::string visible_text(std::string_view text, const Charset& charset);

}  // namespace tavelin
