#include "start_up_steps.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "first_screen.h"
#include "pty_program.h"
#include "run_directory.h"
#include "screen/console.h"
#include "stats.h"
#include "terminal/charset.h"
#include "terminal/presenter.h"
#include "tty/terminfo.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Microseconds each of `repeats` runs of `step` took.
std::vector<double> time_step(int repeats, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return times;
}

// A screen like the brand menu's first one: cleared in colour, text all over.
Console first_screen_like() {
  Console console;
  console.textbackground(3);
  console.clrscr();
  for (int y = 1; y <= kRows; y += 2) {
    console.gotoxy(2, y);
    console.write(std::basic_string<std::uint8_t>(70, 0xDB));
  }
  return console;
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

void add_row(Table& table, const std::string& step, const std::vector<double>& times) {
  table.add({step, std::to_string(times.size()), fixed(times.front(), 1), fixed(median(times), 1),
             fixed(percentile(times, 90), 1)});
}

}  // namespace

Table start_up_steps_table(const ProgramFiles& files, int repeats, int peer_runs) {
  Table table("Start-up steps, in-process, apart from the companion run",
              {"step", "runs", "first µs", "median µs", "90th percentile µs"});
  add_row(table, "terminal database: the xterm-256color record",
          time_step(repeats, [] { (void)look_up_terminal("xterm-256color"); }));
  add_row(table, "the locale's character set", time_step(repeats, [] { (void)locale_charset(); }));
  add_row(table, "the catalogue's menu table", time_step(repeats, [] { doldur(); }));
  const Console screen = first_screen_like();
  add_row(table, "a first frame of a full screen", time_step(repeats, [&] {
            Presenter presenter;
            (void)presenter.frame(screen, {kColumns, kRows});
          }));
  const std::vector<double> peer = peer_initscr_times(files, peer_runs);
  if (!peer.empty()) add_row(table, "ncurses peer: initscr, in the peer", peer);
  table.note(
      "each step as the program takes it at start, the first run the coldest in this process; "
      "the locale is the bench's own; initscr: from just before to just after it, once in each "
      "run of the peer, in a pseudo-terminal, xterm-256color, C.UTF-8");
  return table;
}

}  // namespace tavelin::bench
