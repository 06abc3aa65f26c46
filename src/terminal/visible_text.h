// Text that came from the user (TERM, an option, a file name) as it goes
// into a message on a terminal: its control characters written out, so
// that none of them can act on the terminal that shows the message.
#pragma once

#include <string>
#include <string_view>

namespace tavelin {

// `text` with every control character made visible: C0 controls and DEL in
// caret notation (ESC as ^[, DEL as ^?), C1 controls and bytes that form no
// UTF-8 as octal escapes (\302\233, \377). Everything else, UTF-8 letters
// included, as it stands.
std::string visible_text(std::string_view text);

}  // namespace tavelin
