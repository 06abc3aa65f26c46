// Many idle copies at once: processor time per clock tick of TAVELIN and of
// the ncurses peer, each copy in a pseudo-terminal of its own, idle in its
// menu with a clock that ticks once a second.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Starts `copies` copies of each program (TAVELIN with a companion that ends
// at once, the peer with --idle-menu, and the floor: a program that only
// sleeps and writes a tick), lets them all tick over the same `span`, and
// reads their time on a processor (schedstat) before and after. `beside`, when
// given, is another build of TAVELIN whose copies idle in the same turns, so
// that two builds compare in one run.
Table idle_copies_table(const ProgramFiles& files, int copies, std::chrono::seconds span,
                        const std::optional<std::filesystem::path>& beside = std::nullopt);

}  // namespace tavelin::bench
