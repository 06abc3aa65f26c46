// Text that came from the user (TERM, an option, a file name) or from a
// catalogue as it goes into a message on a terminal: its control characters
// written out, so that none of them can act on the terminal that shows the
// message.
#pragma once

#include <string>
#include <string_view>

namespace tavelin {

// `text` with every control character made visible: C0 controls and DEL in
// caret notation (ESC as ^[, DEL as ^?), C1 controls and bytes that form no
// UTF-8 as octal escapes (\302\233, \377). Everything else, UTF-8 letters
// included, as it stands.
std::string visible_text(std::string_view text);

// One byte of such text: a byte below 0x80 as it is, or written out when it
// is a control character; false, and nothing appended, for the bytes above.
bool append_visible_ascii(std::string& out, unsigned char byte);
// A byte as an octal escape (\377).
void append_octal_escape(std::string& out, unsigned char byte);

}  // namespace tavelin
