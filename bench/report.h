// The tables of the figures measured outside the in-process sessions, and
// of memory, which both kinds of run contribute to.
#pragma once

#include <vector>

#include "memory_figures.h"
#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

Table idle_table(const IdleFigures& idle);
Table start_up_table(const StartUpTimes& times);
Table memory_table(const RealMemory& real, const InProcessMemory& in_process);

}  // namespace tavelin::bench
