// The terminal's capabilities from the terminal database (terminfo, read
// with ncurses' low-level library), once, when the terminal opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/capabilities.h"
#include "terminal/term_size.h"

namespace tavelin {

// What the user and the environment ask of the colours.
struct ColourWish {
  bool none = false;              // NO_COLOR: attributes only
  bool terminal_palette = false;  // the terminal's own sixteen, in its theme's hues
  bool direct_declared = false;   // COLORTERM says the terminal takes 24-bit colour
};

struct TerminalEntry {
  std::optional<Capabilities> caps;  // nothing: the program cannot run there
  std::string entry_name;            // the entry read: TERM, or its family's base
  std::string refusal;               // why not, as one line for the user
  TermSize size;                     // the entry's cols and lines; 0 where it has none
};

// Looks `term` (the value of TERM; empty when unset) up. A name the database
// lacks falls back to its family's base entry (xterm-…, screen-…, tmux-… as
// screen, rxvt-…, linux-…). A terminal that cannot place the cursor (dumb,
// hardcopy, generic entries) is refused.
//
// The colours: none where the wish says so or the entry has none; the PC's
// exact values where the terminal takes direct colour (the entry's RGB flag
// or setrgbf/setrgbb, or the wish's COLORTERM outside screen and tmux, which
// pass on only what their own entry says); the nearest fixed entries where
// it has 256 colours; else its palette's sixteen or eight. The wish for the
// terminal's palette keeps its sixteen wherever it has them.
TerminalEntry look_up_terminal(std::string_view term, const ColourWish& wish = {});

// An entry the database holds for a terminal the program can run on, its
// record not read yet: whether a terminal is refused is known at once, while
// the reading of what it can do may wait (for as long as a companion runs).
// It keeps the entry loaded as the database's current terminal, so one
// lives at a time.
class FoundEntry {
 public:
  FoundEntry(FoundEntry&& other) noexcept;
  FoundEntry& operator=(FoundEntry&&) = delete;
  FoundEntry(const FoundEntry&) = delete;
  FoundEntry& operator=(const FoundEntry&) = delete;
  ~FoundEntry();  // lets the loaded entry go

  // The entry's cols and lines; 0 where it has none.
  TermSize size() const { return size_; }
  // The entry's record, read as look_up_terminal reads it; the loaded entry
  // goes with it. Once.
  TerminalEntry read(const ColourWish& wish);

 private:
  friend struct EntryFinder;
  FoundEntry(std::string used, CursorAddress cursor, TermSize size);

  std::string used_;
  CursorAddress cursor_;
  TermSize size_;
  bool loaded_ = true;
};

// The first half of look_up_terminal: the entry for `term`, or the refusal.
struct FoundOrRefused {
  std::optional<FoundEntry> entry;
  std::string refusal;  // why not, when there is no entry
};
FoundOrRefused find_terminal_entry(std::string_view term);

// The names tried for `term`, in order: itself, then its family's entries.
std::vector<std::string> entry_candidates(std::string_view term);

}  // namespace tavelin
