// Figures of the real program as keys come in through its pseudo-terminal:
// a burst of keys queued at once, and keys one at a time with pauses between
// them, timed from the program's read() to its write() by a preloaded shim.
#pragma once

#include <cstddef>
#include <filesystem>

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Bytes the terminal gets for 1000 Downs typed in one write, in the brand
// menu and in a 25-model browser, beside one whole picture, and the time
// until the output is quiet.
Table burst_figures(const ProgramFiles& files);

// `keys` keys with 0.5 to 2 ms of silence before each, the program's cold
// path from read() returning to write() starting, with `shim` preloaded.
Table cold_path_figures(const ProgramFiles& files, const std::filesystem::path& shim,
                        std::size_t keys);

// `keys` Up and Down in the brand menu, one at a time with pauses, typed
// into TAVELIN in both colour modes, into the ncurses peer going through the
// same pictures, and into the key floor, which writes TAVELIN's bytes for
// each key and does nothing else: read to write start and end, and typed to
// write end.
Table menu_keys_beside_peer_figures(const ProgramFiles& files, const std::filesystem::path& shim,
                                    std::size_t keys);

}  // namespace tavelin::bench
