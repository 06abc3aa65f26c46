#include "idle_copies_figures.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"
#include "run_directory.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMenuClock = "Saat:";
constexpr std::string_view kPeerShown = "NCURSES MENU SHOWN";
constexpr auto kScreenLimit = 10s;

struct Totals {
  double run_seconds = 0;
  long wakeups = 0;
};

Totals totals(const std::vector<std::unique_ptr<PtyProgram>>& programs) {
  Totals sum;
  for (const auto& program : programs) {
    const ProcessorUse use = processor_use(program->pid());
    if (!use.run_seconds) throw std::runtime_error("no schedstat to read");
    sum.run_seconds += *use.run_seconds;
    sum.wakeups += use.voluntary_switches;
  }
  return sum;
}

// Reads what every copy drew for `span`, so no terminal fills up.
void tick_along(std::vector<std::unique_ptr<PtyProgram>>& programs, std::chrono::seconds span) {
  const auto until = PtyProgram::Clock::now() + span;
  while (PtyProgram::Clock::now() < until) {
    for (auto& program : programs) program->pty().collect(0ms);
    std::this_thread::sleep_for(100ms);
  }
}

struct IdleCost {
  double percent_of_core = 0;  // all copies together
  double microseconds_per_tick = 0;
  double wakeups_per_tick = 0;
};

// Starts the copies one after the other, waits until each shows its menu,
// then measures them all over the same span.
IdleCost measure(const std::filesystem::path& program, const std::filesystem::path& directory,
                 const std::vector<std::string>& args, std::string_view shown, int copies,
                 std::chrono::seconds span) {
  std::vector<std::unique_ptr<PtyProgram>> programs;
  for (int i = 0; i < copies; ++i) {
    programs.push_back(
        std::make_unique<PtyProgram>(program, directory, std::vector<std::string>{}, args));
    if (!programs.back()->await_drawn({shown}, kScreenLimit)) {
      throw std::runtime_error(program.filename().string() + " did not show its menu");
    }
  }
  tick_along(programs, 2s);  // past the first pictures, into the clock's rhythm
  const Totals before = totals(programs);
  tick_along(programs, span);
  const Totals after = totals(programs);
  const double seconds = static_cast<double>(span.count());
  const double ticks = seconds * copies;  // the shown second changes once a second
  IdleCost cost;
  cost.percent_of_core = 100 * (after.run_seconds - before.run_seconds) / seconds;
  cost.microseconds_per_tick = 1e6 * (after.run_seconds - before.run_seconds) / ticks;
  cost.wakeups_per_tick = static_cast<double>(after.wakeups - before.wakeups) / ticks;
  return cost;
}

void add_row(Table& table, const std::string& name, const IdleCost& cost) {
  table.add({name, fixed(cost.percent_of_core, 2), fixed(cost.microseconds_per_tick, 1),
             fixed(cost.wakeups_per_tick, 2)});
}

}  // namespace

Table idle_copies_table(const ProgramFiles& files, int copies, std::chrono::seconds span) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  Table table("Idle in the menu: " + std::to_string(copies) +
                  " copies at once, each in its own pseudo-terminal, for " +
                  std::to_string(span.count()) + " s",
              {"program", "% of a core, all copies", "µs per tick", "wake-ups per tick"});
  add_row(table, "tavelin", measure(files.program, directory.path(), {}, kMenuClock, copies, span));
  if (files.ncurses_peer) {
    add_row(
        table, "ncurses peer (--idle-menu)",
        measure(*files.ncurses_peer, directory.path(), {"--idle-menu"}, kPeerShown, copies, span));
  }
  table.note(
      "processor time: the copies' time on a processor (/proc/PID/schedstat), kernel time of "
      "their own system calls included; per tick: that time over copies x seconds, one tick a "
      "second each; wake-ups: voluntary context switches");
  return table;
}

}  // namespace tavelin::bench
