#include "report.h"

#include <algorithm>

#include "stats.h"

namespace tavelin::bench {
namespace {

std::string signed_text(long long n) {
  // Appended: g++ 12 at -O3 reports a false -Wrestrict on "+" + string.
  std::string text = n > 0 ? "+" : "";
  text += std::to_string(n);
  return text;
}

std::vector<std::string> growth_row(const std::string& what, long long before, long long after) {
  return {what, std::to_string(before), std::to_string(after), signed_text(after - before)};
}

}  // namespace

Table idle_table(const IdleFigures& idle) {
  Table table("Idle in the brand menu (the real program in an 80x25 pseudo-terminal, " +
                  fixed(idle.seconds, 0) + " s)",
              {"figure", "measured", "target"});
  table.add({"processor time, utime+stime (/proc/PID/stat)",
             fixed(idle.cpu_percent, 3) + " % of a core", "< 0.1 %"});
  if (idle.run_percent) {
    table.add({"processor time, on-CPU (/proc/PID/schedstat)",
               fixed(*idle.run_percent, 4) + " % of a core", "< 0.1 %"});
  }
  table.add({"wake-ups (voluntary context switches)", fixed(idle.wakeups_per_second, 1) + " /s",
             "about 1 /s"});
  table.add({"preemptions (involuntary context switches)",
             fixed(idle.preemptions_per_second, 1) + " /s", ""});
  table.note("utime+stime count whole clock ticks; schedstat gives the same time to the ns");
  return table;
}

Table start_up_table(const StartUpTimes& times) {
  Table table("Start-up to the first screen (real programs in a pseudo-terminal, in turns)",
              {"program", "runs", "median ms", "min ms", "max ms"});
  const auto add = [&](const std::string& program, const std::vector<double>& ms) {
    table.add({program, std::to_string(ms.size()), fixed(median(ms), 2),
               fixed(*std::min_element(ms.begin(), ms.end()), 2),
               fixed(*std::max_element(ms.begin(), ms.end()), 2)});
  };
  const auto difference = [](const std::vector<double>& a, const std::vector<double>& b) {
    return fixed(median(a) - median(b), 2) + " ms";
  };
  add("tavelin", times.tavelin);
  add("tavelin, the shim loaded", times.tavelin_shim_loaded);
  add("tavelin, companion run skipped", times.without_companion);
  add("floor: the companion run, then one write", times.floor);
  add("floor, companion run skipped", times.floor_without_companion);
  table.note(
      "from fork to the brand menu's clock label and banner read from the terminal; tav2.dat "
      "is a program that ends at once, so the companion run costs one process start");
  table.note(
      "tavelin: as a user starts it, nothing preloaded; the next two rows preload a shim "
      "(bench/no_companion_shim.cpp), which with the companion run skipped fails the "
      "companion's posix_spawn, as for a companion that cannot run; the shim's own cost "
      "(median difference) " +
      difference(times.tavelin_shim_loaded, times.tavelin) + ", the companion run's " +
      difference(times.tavelin_shim_loaded, times.without_companion));
  table.note(
      "floor (bench/start_up_floor.cpp, the C library alone): runs ./tav2.dat as b.exe on "
      "tav1.dat and waits, then writes the bytes TAVELIN's presenter sends for the same first "
      "screen (xterm-256color, enter sequence included) in one write; tavelin above it " +
      difference(times.tavelin, times.floor) +
      ", with the companion run skipped (the shim's load included) " +
      difference(times.without_companion, times.floor_without_companion) +
      "; median ratio tavelin / floor " + fixed(median(times.tavelin) / median(times.floor), 2));
  const auto add_peer = [&](const std::string& name, const std::vector<double>& ms) {
    if (ms.empty()) return;
    add(name, ms);
    const auto ratio = [&](const std::vector<double>& program) {
      return fixed(median(program) / median(ms), 2);
    };
    table.note(name + ": median ratio to the peer: tavelin " + ratio(times.tavelin) +
               ", companion run skipped " + ratio(times.without_companion) + "; floor " +
               ratio(times.floor) + ", floor without the companion run " +
               ratio(times.floor_without_companion));
  };
  add_peer("ncurses peer, as distributions link it", times.ncurses_peer);
  add_peer("ncurses peer, linked as tavelin is", times.ncurses_peer_static);
  if (!times.ncurses_peer.empty()) {
    table.note(
        "ncurses peer: draws TAVELIN's first screen cell for cell in text and colours, from "
        "fork until the terminal shows every cell of it; as distributions link it: the C++ "
        "runtime shared; as tavelin is: the C++ runtime static, unused sections dropped");
  }
  return table;
}

Table memory_table(const RealMemory& real, const InProcessMemory& in_process) {
  Table table("Memory over back-and-forths (Enter, then Escape: brand menu to browser and back)",
              {"reading", "before", "after", "growth"});
  const std::string trips = std::to_string(real.trips);
  table.add(growth_row("tavelin VmHWM (peak resident), kB; " + trips + " real trips",
                       real.after_browsing.peak_kb, real.after_trips.peak_kb));
  table.add(growth_row("tavelin VmRSS, kB; " + trips + " real trips", real.after_browsing.now_kb,
                       real.after_trips.now_kb));
  const std::string more = std::to_string(in_process.trips);
  table.add(growth_row("in-process heap in use (mallinfo2), bytes; " + more + " trips",
                       static_cast<long long>(in_process.before.heap_bytes),
                       static_cast<long long>(in_process.after.heap_bytes)));
  table.add(growth_row("in-process VmRSS of the bench, kB; " + more + " trips",
                       in_process.before.resident_kb, in_process.after.resident_kb));
  table.note(
      "tavelin \"before\": after start-up, the title screen, the idle figure, a browser walked "
      "through and Escape; target: no growth");
  table.note("in-process \"before\": after " + std::to_string(in_process.warm_up_trips) +
             " trips of warm-up");
  return table;
}

}  // namespace tavelin::bench
