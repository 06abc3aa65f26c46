// Figures of the real program, run in a pseudo-terminal: processor use while
// idle in the brand menu, start-up time, and resident memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "proc_stats.h"

namespace tavelin::bench {

struct ProgramFiles {
  std::filesystem::path program;                      // the built tavelin
  std::filesystem::path companions;                   // the directory of its three companions
  std::optional<std::filesystem::path> ncurses_peer;  // the start-up peer, when built
  // The same peer linked as the program is (static C++ runtime, unused
  // sections dropped), when built.
  std::optional<std::filesystem::path> ncurses_peer_static;
};

struct IdleFigures {
  double seconds = 0;
  double cpu_percent = 0;             // utime + stime, in clock ticks
  std::optional<double> run_percent;  // schedstat: to the nanosecond
  double wakeups_per_second = 0;      // voluntary context switches
  double preemptions_per_second = 0;  // involuntary ones
};

struct RealMemory {
  std::size_t trips = 0;
  ResidentMemory after_browsing;  // start-up, a browser walked through, back
  ResidentMemory after_trips;     // then `trips` back-and-forths
};

struct RealSession {
  IdleFigures idle;
  RealMemory memory;
};

// One run of the real program with its real companions: the title screen is
// passed with a key, then the menu stands idle for `idle`, then a browser is
// walked through, then `trips` back-and-forths follow.
RealSession real_session(const ProgramFiles& files, std::chrono::seconds idle, std::size_t trips);

// Milliseconds from fork to the first complete screen on the terminal, for
// `runs` runs each, taken in turns: TAVELIN to its brand menu with a
// companion viewer that exits at once, as a user starts it; the same with
// `no_companion_shim` preloaded, once letting the companion run (what
// loading the shim costs) and once skipping the companion's process start;
// the floor program (`start_up_floor`: the companion run, then TAVELIN's
// first screen's bytes in one write), with and without the companion run;
// and the ncurses peer (when built) to the same first screen.
struct StartUpTimes {
  std::vector<double> tavelin;                  // nothing preloaded
  std::vector<double> tavelin_shim_loaded;      // the shim loaded, the companion run
  std::vector<double> without_companion;        // the shim loaded, no companion run
  std::vector<double> floor;                    // the floor program
  std::vector<double> floor_without_companion;  // the floor, no companion run
  std::vector<double> ncurses_peer;             // empty without the peer
  std::vector<double> ncurses_peer_static;      // linked as the program is
};
StartUpTimes start_up_times(const ProgramFiles& files,
                            const std::filesystem::path& no_companion_shim,
                            const std::filesystem::path& start_up_floor, int runs);

}  // namespace tavelin::bench
