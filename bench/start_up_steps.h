// The steps of TAVELIN's start-up apart from the companion run, each timed
// in-process, beside the ncurses peer's initscr timed in the peer itself.
#pragma once

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Times each step `repeats` times and the peer's initscr in `peer_runs` runs
// of the peer (--time-initscr).
Table start_up_steps_table(const ProgramFiles& files, int repeats, int peer_runs);

}  // namespace tavelin::bench
