// Resident memory of TAVELIN beside the ncurses peer's after the same number
// of trips between a menu and a browser.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "proc_stats.h"
#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Starts the peer with --browse in `directory`, makes `trips` trips (Enter,
// then Escape) and reads its memory before ending it.
ResidentMemory peer_memory_after_trips(const std::filesystem::path& peer,
                                       const std::filesystem::path& directory, std::size_t trips);

// `peer_static`: the same peer linked as the program is.
Table memory_beside_peer_table(const RealMemory& tavelin, const std::optional<ResidentMemory>& peer,
                               const std::optional<ResidentMemory>& peer_static);

}  // namespace tavelin::bench
