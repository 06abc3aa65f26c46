// How fast the real program ends on a termination signal, in its brand menu
// with the terminal reading along, and with a terminal that has stopped
// reading while the program had more to draw (a stalled link).
#pragma once

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// `runs` runs of each case, from the signal sent to the process reaped.
Table ending_table(const ProgramFiles& files, int runs);

}  // namespace tavelin::bench
