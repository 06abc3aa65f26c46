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
  add("tavelin", times.tavelin);
  add("tavelin, companion run skipped", times.without_companion);
  table.note(
      "from fork to the brand menu's clock label and banner read from the terminal; tav2.dat "
      "is a program that ends at once, so the companion run costs one process start");
  table.note(
      "both tavelin rows preload a shim (bench/no_companion_shim.cpp); with the companion run "
      "skipped it fails the companion's posix_spawn, as for a companion that cannot run, so no "
      "process starts; median difference, the companion run's cost: " +
      fixed(median(times.tavelin) - median(times.without_companion), 2) + " ms");
  const auto add_peer = [&](const std::string& name, const std::vector<double>& ms) {
    if (ms.empty()) return;
    add(name, ms);
    table.note(name + ": median ratio tavelin / peer " +
               fixed(median(times.tavelin) / median(ms), 2) + ", companion run skipped / peer " +
               fixed(median(times.without_companion) / median(ms), 2));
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
