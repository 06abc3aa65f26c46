#include "proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavelin::bench {
namespace {

std::string proc_path(pid_t pid, const char* file) {
  return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + file;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after "name:" in a /proc/<pid>/status text.
long status_field(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) throw std::runtime_error("no " + name + " in status");
  return std::stol(status.substr(at + name.size() + 2));
}

// utime and stime, fields 14 and 15 of /proc/<pid>/stat, in clock ticks.
// The command name (field 2) may hold spaces, so counting starts after it.
double stat_cpu_seconds(pid_t pid) {
  const std::string stat = read_all(proc_path(pid, "stat"));
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  long long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) throw std::runtime_error("unreadable stat");
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<double> schedstat_run_seconds(pid_t pid) {
  std::ifstream in(proc_path(pid, "schedstat"));
  long long run_ns = 0;
  if (!(in >> run_ns)) return std::nullopt;
  return static_cast<double>(run_ns) / 1e9;
}

}  // namespace

ProcessorUse processor_use(pid_t pid) {
  const std::string status = read_all(proc_path(pid, "status"));
  ProcessorUse use;
  use.cpu_seconds = stat_cpu_seconds(pid);
  use.run_seconds = schedstat_run_seconds(pid);
  use.voluntary_switches = status_field(status, "voluntary_ctxt_switches");
  use.involuntary_switches = status_field(status, "nonvoluntary_ctxt_switches");
  return use;
}

ResidentMemory resident_memory(pid_t pid) {
  const std::string status = read_all(proc_path(pid, "status"));
  ResidentMemory memory{status_field(status, "VmHWM"), status_field(status, "VmRSS")};
  try {
    memory.share_kb = status_field(read_all(proc_path(pid, "smaps_rollup")), "Pss");
  } catch (const std::exception&) {
    // A kernel without smaps_rollup: no PSS.
  }
  return memory;
}

long proportional_set_kb(pid_t pid) {
  const std::string rollup = read_all(proc_path(pid, "smaps_rollup"));
  return status_field(rollup, "Pss");
}

}  // namespace tavelin::bench
