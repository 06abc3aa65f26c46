// The bytes of one full paint (Enter on the 25-model brand: the brand menu
// becomes its browser) from TAVELIN's presenter and from the ncurses peer,
// to the same xterm-256color terminal.
#pragma once

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

Table full_paint_beside_peer_table(const ProgramFiles& files);

}  // namespace tavelin::bench
