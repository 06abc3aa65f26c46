// What Linux reports of a process under /proc: processor time, context
// switches, resident memory and its proportional share.
#pragma once

#include <sys/types.h>

#include <optional>

namespace tavelin::bench {

struct ProcessorUse {
  double cpu_seconds = 0;             // utime + stime of /proc/<pid>/stat
  std::optional<double> run_seconds;  // time on a processor, from schedstat (finer)
  long voluntary_switches = 0;        // sleeps: how often the process woke
  long involuntary_switches = 0;
};

struct ResidentMemory {
  long peak_kb = 0;                // VmHWM
  long now_kb = 0;                 // VmRSS
  std::optional<long> share_kb{};  // PSS: shared pages divided among their users
};

// Readings of process `pid`; pid 0 is this process. Throws when /proc does
// not have them.
ProcessorUse processor_use(pid_t pid);
ResidentMemory resident_memory(pid_t pid);
// The proportional set size in kB (/proc/PID/smaps_rollup): each resident
// page counted in full where the process alone maps it, and in equal shares
// among the processes that share it.
long proportional_set_kb(pid_t pid);

}  // namespace tavelin::bench
