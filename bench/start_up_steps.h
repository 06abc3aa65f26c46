// The steps of TAVELIN's start-up apart from the companion run, each timed
// cold (once in a fresh process, as the program takes it) and warm
// (repeated in-process), beside the ncurses peer's initscr timed in the
// peer itself, once in each of its runs.
#pragma once

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Times each step `repeats` times in-process and once in each of `cold_runs`
// fresh processes of the bench (`--cold-step`), and the peer's initscr in
// `cold_runs` runs of the peer (--time-initscr).
Table start_up_steps_table(const ProgramFiles& files, int repeats, int cold_runs);

// In a fresh process of the bench: takes the step named `step` once and
// prints the microseconds it took; 2 for a step of no such name.
int run_cold_step(const char* step);

}  // namespace tavelin::bench
