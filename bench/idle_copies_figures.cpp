#include "idle_copies_figures.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "first_screen.h"
#include "pty_program.h"
#include "run_directory.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kScreenLimit = 10s;

// One kind of program and its copies.
struct Group {
  std::string name;
  std::vector<std::unique_ptr<PtyProgram>> copies;
  double run_seconds = 0;  // while measured
  long wakeups = 0;
};

struct Totals {
  double run_seconds = 0;
  long wakeups = 0;
};

Totals totals(const Group& group) {
  Totals sum;
  for (const auto& program : group.copies) {
    const ProcessorUse use = processor_use(program->pid());
    if (!use.run_seconds) throw std::runtime_error("no schedstat to read");
    sum.run_seconds += *use.run_seconds;
    sum.wakeups += use.voluntary_switches;
  }
  return sum;
}

// Reads what every copy drew for `span`, so no terminal fills up.
void tick_along(std::vector<Group>& groups, std::chrono::seconds span) {
  const auto until = PtyProgram::Clock::now() + span;
  while (PtyProgram::Clock::now() < until) {
    for (auto& group : groups) {
      for (auto& program : group.copies) program->pty().collect(0ms);
    }
    std::this_thread::sleep_for(100ms);
  }
}

Group start_copies(std::string name, const std::filesystem::path& program,
                   const std::filesystem::path& directory, const std::vector<std::string>& args,
                   std::string_view shown, int copies) {
  Group group{std::move(name), {}};
  for (int i = 0; i < copies; ++i) {
    group.copies.push_back(
        std::make_unique<PtyProgram>(program, directory, std::vector<std::string>{}, args));
    if (!group.copies.back()->await_drawn({shown}, kScreenLimit)) {
      throw std::runtime_error(group.name + " did not show its first screen");
    }
  }
  return group;
}

}  // namespace

Table idle_copies_table(const ProgramFiles& files, int copies, std::chrono::seconds span,
                        const std::optional<std::filesystem::path>& beside) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  std::vector<Group> groups;
  groups.push_back(start_copies("tavelin", files.program, directory.path(), {}, "Saat:", copies));
  if (beside) {
    groups.push_back(start_copies("tavelin, " + beside->string() + " (--beside)", *beside,
                                  directory.path(), {}, "Saat:", copies));
  }
  if (files.ncurses_peer) {
    // The peer draws TAVELIN's first screen, clock label and all.
    const std::filesystem::path picture = directory.path() / "first-screen.txt";
    write_picture(first_screen(), picture);
    groups.push_back(start_copies("ncurses peer (--idle-menu)", *files.ncurses_peer,
                                  directory.path(), {picture.string(), "--idle-menu"},
                                  "Saat:", copies));
  }
  groups.push_back(start_copies("floor: sleep to each second, write a tick", TAVELIN_IDLE_FLOOR,
                                directory.path(), {}, "IDLE FLOOR SHOWN", copies));
  tick_along(groups, 2s);  // past the first pictures, into the clock's rhythm
  std::vector<Totals> before;
  before.reserve(groups.size());
  for (const Group& group : groups) before.push_back(totals(group));
  tick_along(groups, span);
  const double seconds = static_cast<double>(span.count());
  const double ticks = seconds * copies;  // the shown second changes once a second
  Table table("Idle in the menu: " + std::to_string(copies) + " copies of each program at once, " +
                  "each in its own pseudo-terminal, over the same " + std::to_string(span.count()) +
                  " s",
              {"program", "% of a core, all copies", "µs per tick", "wake-ups per tick"});
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Totals after = totals(groups[i]);
    const double run = after.run_seconds - before[i].run_seconds;
    table.add({groups[i].name, fixed(100 * run / seconds, 2), fixed(1e6 * run / ticks, 1),
               fixed(static_cast<double>(after.wakeups - before[i].wakeups) / ticks, 2)});
  }
  table.note(
      "processor time: the copies' time on a processor (/proc/PID/schedstat), the kernel's work "
      "in their system calls and wake-ups included; per tick: that time over copies x seconds, "
      "one tick a second each; wake-ups: voluntary context switches");
  table.note(
      "floor: what any clock costs here, a timed sleep and one write of a tick's 8 bytes to the "
      "terminal");
  return table;
}

}  // namespace tavelin::bench
