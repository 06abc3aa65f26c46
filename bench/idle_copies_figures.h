// Many idle copies at once: processor time per clock tick of TAVELIN and of
// the ncurses peer, each copy in a pseudo-terminal of its own, idle in its
// menu with a clock that ticks once a second.
#pragma once

#include <chrono>

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Starts `copies` copies of each program (TAVELIN with a companion that ends
// at once, the peer with --idle-menu, and the floor: a program that only
// sleeps and writes a tick), lets them all tick over the same `span`, and
// reads their time on a processor (schedstat) before and after.
Table idle_copies_table(const ProgramFiles& files, int copies, std::chrono::seconds span);

}  // namespace tavelin::bench
