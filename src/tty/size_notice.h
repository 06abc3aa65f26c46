// What keys do while the terminal is too small for the screen: a notice
// shows in its place, and keys would act unseen, so none reaches the
// screens; Ctrl-C still interrupts, as it would where the terminal sends
// signals.
#pragma once

#include "terminal/term_size.h"
#include "tty/tty_reader.h"

namespace tavelin {

// The notice shows instead of the screen on a terminal of `size`; a size
// the terminal does not report (0) shows none.
bool notice_hides_the_screen(TermSize size);

// Takes every key waiting in `reader` off, both codes of an extended key;
// true when a Ctrl-C was among them.
bool drop_keys_behind_notice(TtyReader& reader);

}  // namespace tavelin
