// tavelin_bench: measures TAVELIN's figures in one run and prints them as a
// table (--markdown: as Markdown for bench/README.md).
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "byte_figures.h"
#include "ending_figures.h"
#include "full_paint_figures.h"
#include "idle_copies_figures.h"
#include "key_time_figures.h"
#include "memory_figures.h"
#include "peer_memory_figures.h"
#include "real_program_figures.h"
#include "report.h"
#include "run_directory.h"
#include "served_figures.h"
#include "start_up_steps.h"
#include "typing_figures.h"

namespace {

using namespace tavelin::bench;
using namespace std::chrono_literals;

struct Options {
  bool markdown = false;
  bool quick = false;  // small counts, for trying the bench out
  std::string only;    // measure only the figures whose name holds this
  int idle_copies = 100;
  std::optional<std::filesystem::path> idle_beside;  // another build, idle beside this one
};

struct Counts {
  std::size_t timed_keys;
  std::chrono::seconds idle;
  std::size_t real_trips;
  int start_up_runs;
  int ending_runs;
  std::size_t in_process_trips;
  std::size_t cold_keys;
  int served_sessions;
  std::chrono::seconds served_idle;
};

constexpr Counts kFull{10'000, 10s, 1'000, 50, 10, 100'000, 4'000, 100, 10s};
constexpr Counts kQuick{1'000, 2s, 20, 3, 3, 2'000, 300, 5, 2s};

const char* const kUsage =
    "usage: tavelin_bench [--markdown] [--quick] [--only WORDS]\n"
    "  --markdown    print the tables as Markdown\n"
    "  --quick       small counts, to try the bench out (not the figures in bench/README.md)\n"
    "  --only WORDS  only the figures whose name holds WORDS (bytes, idle, start-up, memory ...)\n"
    "  --copies N    copies idle at once for the per-tick figure (default 100)\n"
    "  --beside PATH another build of tavelin, idle beside this one in the per-tick figure\n";

std::string processor_name() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

void print_header(std::ostream& out, const Options& options) {
  utsname system{};
  ::uname(&system);
  const std::string what = std::string("TAVELIN figures: ") + TAVELIN_BUILD_TYPE + " build, " +
                           TAVELIN_COMPILER + "; " + processor_name() + ", " +
                           std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " processors; Linux " +
                           system.release + (options.quick ? "; QUICK RUN" : "");
  out << (options.markdown ? "*" + what + "*" : what) << "\n\n";
}

// Prints the table `measure` gives, or why it could not be measured; false
// in that case.
bool print_figure(std::ostream& out, const Options& options, const char* what,
                  const std::function<Table()>& measure) {
  if (std::string_view(what).find(options.only) == std::string_view::npos) return true;
  try {
    measure().print(out, options.markdown);
    out.flush();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "tavelin_bench: " << what << " not measured: " << e.what() << '\n';
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A fresh process for one cold start-up step: see start_up_steps.h.
  if (argc == 3 && std::strcmp(argv[1], "--cold-step") == 0) return run_cold_step(argv[2]);
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--markdown") == 0) {
      options.markdown = true;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      options.quick = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      options.only = argv[++i];
    } else if (std::strcmp(argv[i], "--copies") == 0 && i + 1 < argc &&
               std::atoi(argv[i + 1]) > 0) {
      options.idle_copies = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--beside") == 0 && i + 1 < argc) {
      options.idle_beside = argv[++i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  const Counts& counts = options.quick ? kQuick : kFull;
#ifdef TAVELIN_NCURSES_PEER
  const ProgramFiles files{TAVELIN_PROGRAM, TAVELIN_COMPANIONS, TAVELIN_NCURSES_PEER,
                           TAVELIN_NCURSES_PEER_STATIC};
#else
  const ProgramFiles files{TAVELIN_PROGRAM, TAVELIN_COMPANIONS, std::nullopt, std::nullopt};
#endif

  std::ostream& out = std::cout;
  print_header(out, options);
  bool all = print_figure(out, options, "bytes", byte_figures);
  all &= print_figure(out, options, "bytes by colour mode", byte_figures_by_colour_mode);
  all &= print_figure(out, options, "bytes with erase in colour", colour_erase_byte_figures);
  all &= print_figure(out, options, "bytes in the PC's colours", pc_colour_byte_figures);
  all &= print_figure(out, options, "bytes of a full paint beside the peer",
                      [&] { return full_paint_beside_peer_table(files); });
  all &= print_figure(out, options, "time per key",
                      [&] { return key_time_figures(counts.timed_keys); });
  all &= print_figure(out, options, "cold path per key",
                      [&] { return cold_path_figures(files, TAVELIN_TTY_SHIM, counts.cold_keys); });
  all &= print_figure(out, options, "menu keys beside the peer", [&] {
    return menu_keys_beside_peer_figures(files, TAVELIN_TTY_SHIM, counts.cold_keys);
  });
  all &= print_figure(out, options, "a burst of keys", [&] { return burst_figures(files); });

  RealMemory real_memory;
  all &= print_figure(out, options, "idle processor use", [&] {
    const RealSession session = real_session(files, counts.idle, counts.real_trips);
    real_memory = session.memory;
    return idle_table(session.idle);
  });
  all &= print_figure(out, options, "idle copies", [&] {
    return idle_copies_table(files, options.quick ? 5 : options.idle_copies, counts.idle,
                             options.idle_beside);
  });
  all &= print_figure(out, options, "start-up time", [&] {
    return start_up_table(start_up_times(files, TAVELIN_NO_COMPANION_SHIM, TAVELIN_START_UP_FLOOR,
                                         counts.start_up_runs));
  });
  all &= print_figure(out, options, "start-up steps", [&] {
    return start_up_steps_table(files, options.quick ? 20 : 200, counts.start_up_runs);
  });
  all &= print_figure(out, options, "ending time",
                      [&] { return ending_table(files, counts.ending_runs); });
  all &= print_figure(out, options, "memory", [&] {
    // Measured alone, the session runs here.
    if (real_memory.trips == 0) real_memory = real_session(files, 1s, counts.real_trips).memory;
    return memory_table(real_memory, in_process_memory(counts.in_process_trips));
  });
  all &= print_figure(out, options, "memory beside the peer", [&] {
    if (real_memory.trips == 0) real_memory = real_session(files, 1s, counts.real_trips).memory;
    const auto peer_memory = [&](const std::optional<std::filesystem::path>& peer) {
      std::optional<ResidentMemory> memory;
      if (peer) {
        const RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
        memory = peer_memory_after_trips(*peer, directory.path(), counts.real_trips);
      }
      return memory;
    };
    return memory_beside_peer_table(real_memory, peer_memory(files.ncurses_peer),
                                    peer_memory(files.ncurses_peer_static));
  });
  all &= print_figure(out, options, "sessions served over ssh", [&] {
    return served_table(
        served_figures(files, TAVELIN_SSHD_EXAMPLE, counts.served_sessions, counts.served_idle));
  });
  return all ? 0 : 1;
}
