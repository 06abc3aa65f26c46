// The terminal's capabilities from the terminal database (terminfo, read
// with ncurses' low-level library), once, when the terminal opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/capabilities.h"

namespace tavelin {

struct TerminalEntry {
  std::optional<Capabilities> caps;  // nothing: the program cannot run there
  std::string entry_name;            // the entry read: TERM, or its family's base
  std::string refusal;               // why not, as one line for the user
};

// Looks `term` (the value of TERM; empty when unset) up. A name the database
// lacks falls back to its family's base entry (xterm-…, screen-…, tmux-… as
// screen, rxvt-…, linux-…). A terminal that cannot place the cursor (dumb,
// hardcopy, generic entries) is refused. `no_colour`: draw with attributes
// only, as the NO_COLOR convention asks.
TerminalEntry look_up_terminal(std::string_view term, bool no_colour);

// The names tried for `term`, in order: itself, then its family's entries.
std::vector<std::string> entry_candidates(std::string_view term);

}  // namespace tavelin
