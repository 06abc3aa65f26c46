#include "start_up_steps.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "first_screen.h"
#include "pty_program.h"
#include "run_directory.h"
#include "screen/console.h"
#include "stats.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/presenter.h"
#include "tty/terminfo.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A step of the program's start-up: what it needs done first, untimed (once,
// and before each time it is taken), and the step itself.
struct Step {
  const char* option;  // its name after --cold-step
  const char* name;
  std::function<void()> prepare;
  std::function<void()> take;
  std::function<void()> before_each = [] {};
};

// Microseconds each of `repeats` runs of `step` took.
std::vector<double> time_step(int repeats, const Step& step) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    step.before_each();
    const auto start = Clock::now();
    step.take();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return times;
}

// The brand menu's first screen, as the program first draws it, and the
// presenter of the xterm-256color entry (it erases in colour) that paints it
// on a terminal whose picture is unknown.
struct FirstFrame {
  Console screen;
  Capabilities caps;
};

FirstFrame& first_frame() {
  static FirstFrame frame;
  return frame;
}

// The entry found ahead of the step that reads its record.
std::optional<FoundEntry>& found_entry() {
  static std::optional<FoundEntry> entry;
  return entry;
}

std::vector<Step> start_up_steps() {
  return {
      {"terminal", "terminal database: the xterm-256color record, whole", [] {},
       [] { (void)look_up_terminal("xterm-256color"); }},
      {"entry", "terminal database: finding the entry (before the companion run)", [] {},
       [] { (void)find_terminal_entry("xterm-256color"); }},
      {"record", "terminal database: reading its record (while the companion runs)", [] {},
       [] { (void)found_entry()->read({}); },
       [] {
         found_entry().reset();  // one entry loaded at a time
         FoundOrRefused found = find_terminal_entry("xterm-256color");
         if (!found.entry) throw std::runtime_error("no xterm-256color entry");
         found_entry().emplace(std::move(*found.entry));
       }},
      {"charset", "the locale's character set", [] {}, [] { (void)locale_charset(); }},
      {"menu", "the catalogue's menu table", [] {}, [] { doldur(); }},
      {"frame", "a first frame of the brand menu, xterm-256color",
       [] {
         first_frame().screen.load(first_screen());
         const TerminalEntry entry = look_up_terminal("xterm-256color");
         if (!entry.caps) throw std::runtime_error("no xterm-256color entry");
         first_frame().caps = *entry.caps;
       },
       [] {
         Presenter presenter(first_frame().caps);
         (void)presenter.frame(first_frame().screen, {kColumns, kRows});
       }},
  };
}

// Microseconds the step took once in each of `runs` fresh processes of the
// bench.
std::vector<double> cold_times(const Step& step, int runs) {
  const std::string command =
      "/proc/" + std::to_string(::getpid()) + "/exe --cold-step " + step.option;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) throw std::runtime_error("cannot start the bench for a cold step");
    double us = -1;
    const bool read = std::fscanf(child, "%lf", &us) == 1;
    if (::pclose(child) != 0 || !read || us < 0) {
      throw std::runtime_error(std::string("the cold step ") + step.option + " failed");
    }
    times.push_back(us);
  }
  return times;
}

// The peer writes "INITSCR <microseconds> US" once initscr has returned.
std::vector<double> peer_initscr_times(const ProgramFiles& files, int runs) {
  std::vector<double> times;
  if (!files.ncurses_peer) return times;
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  const std::filesystem::path picture = directory.path() / "first-screen.txt";
  write_picture(first_screen(), picture);
  for (int run = 0; run < runs; ++run) {
    PtyProgram peer(*files.ncurses_peer, directory.path(), {},
                    {picture.string(), "--time-initscr"});
    if (!peer.await_drawn({"INITSCR ", " US"}, 5s)) {
      throw std::runtime_error("the ncurses peer did not time its initscr");
    }
    const std::string& drawn = peer.pty().drawn();
    const std::size_t at = drawn.find("INITSCR ") + 8;
    times.push_back(std::stod(drawn.substr(at, drawn.find(" US", at) - at)));
    peer.type(" ");
    if (!peer.await_exit(5s)) throw std::runtime_error("the ncurses peer did not end");
  }
  return times;
}

std::string median_text(const std::vector<double>& us) {
  return us.empty() ? "-" : fixed(median(us), 1);
}

std::string percentile_text(const std::vector<double>& us) {
  return us.empty() ? "-" : fixed(percentile(us, 90), 1);
}

void add_row(Table& table, const std::string& step, const std::vector<double>& cold,
             const std::vector<double>& warm) {
  table.add({step, std::to_string(cold.size()), median_text(cold), percentile_text(cold),
             std::to_string(warm.size()), median_text(warm), percentile_text(warm)});
}

}  // namespace

Table start_up_steps_table(const ProgramFiles& files, int repeats, int cold_runs) {
  Table table(
      "Start-up steps apart from the companion run, cold (once in a fresh process) and "
      "warm (repeated in-process)",
      {"step", "cold runs", "cold median µs", "cold 90th percentile µs", "warm runs",
       "warm median µs", "warm 90th percentile µs"});
  for (const Step& step : start_up_steps()) {
    const std::vector<double> cold = cold_times(step, cold_runs);
    step.prepare();
    std::vector<double> warm = time_step(repeats + 1, step);
    warm.erase(warm.begin());  // the first in this process may be cold still
    add_row(table, step.name, cold, warm);
  }
  const std::vector<double> peer = peer_initscr_times(files, cold_runs);
  if (!peer.empty()) add_row(table, "ncurses peer: initscr, in the peer", peer, {});
  table.note(
      "cold: each run a fresh process of the bench, which takes the step once after what it "
      "needs (the frame: the brand menu's cells, from an in-process run of the screens, and the "
      "entry), as the program does at start; warm: the same step repeated in the bench, the "
      "first run left out; the locale is the bench's own");
  table.note(
      "the record, whole, is what the program looked up before the companion run until now; it "
      "now finds the entry there (a refused terminal is said before any companion runs) and "
      "reads the record while the companion runs");
  table.note(
      "initscr: from just before to just after it, once in each run of the peer (cold), in a "
      "pseudo-terminal, xterm-256color, C.UTF-8");
  return table;
}

int run_cold_step(const char* step) {
  for (const Step& known : start_up_steps()) {
    if (std::strcmp(known.option, step) != 0) continue;
    known.prepare();
    const std::vector<double> once = time_step(1, known);
    std::printf("%.1f\n", once.front());
    return 0;
  }
  return 2;
}

}  // namespace tavelin::bench
