/*
 * Finds processes through Linux's /proc, by an environment entry or by parent, and names them for
 * messages. Each search lists the process ids first and then reads one file per process, so a
 * process may end in between. Its file then reads as empty text, which matches no entry, gives no
 * parent and leaves the name blank.
 */
#include "process_table.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tavelin::testing {
namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The numbered entries of /proc: one per process.
std::vector<pid_t> all_processes() {
  std::vector<pid_t> pids;
  std::error_code error;
  // With `error` passed, a /proc that cannot be opened gives an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Names such as "self" must not reach stol, which would throw.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) != 0) {
      pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return pids;
}

// Entries are compared whole, as NAME=value, and one match is enough.
bool environment_holds(pid_t pid, const std::vector<std::string>& entries) {
  const std::string environment = read_whole("/proc/" + std::to_string(pid) + "/environ");
  std::size_t start = 0;
  while (start < environment.size()) {
    std::size_t end = environment.find('\0', start);
    if (end == std::string::npos) end = environment.size();
    const std::string_view variable = std::string_view(environment).substr(start, end - start);
    for (const std::string& entry : entries) {
      if (variable == entry) return true;
    }
    start = end + 1;
  }
  return false;
}

// The parent's process id from /proc/PID/stat, or -1 once it has gone. The
// command name before it is in parentheses and may hold any character.
pid_t parent_of(pid_t pid) {
  const std::string stat = read_whole("/proc/" + std::to_string(pid) + "/stat");
  // Searching from the end copes with a name that holds a parenthesis: "7 (a) b) S 1" leaves " S
  // 1", so the parent is 1.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  char state = 0;
  pid_t parent = -1;
  fields >> state >> parent;
  return fields ? parent : -1;
}

}  // namespace

std::vector<pid_t> processes_with_environment(const std::vector<std::string>& entries) {
  std::vector<pid_t> found;
  for (pid_t pid : all_processes()) {
    // The caller may carry the entries itself and must not be found.
    if (pid != ::getpid() && environment_holds(pid, entries)) found.push_back(pid);
  }
  return found;
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (pid_t pid : all_processes()) {
    if (parent_of(pid) == parent) found.push_back(pid);
  }
  return found;
}

std::string command_name(pid_t pid) {
  std::string name = read_whole("/proc/" + std::to_string(pid) + "/comm");
  if (name.ends_with('\n')) name.pop_back();
  return name;
}

std::string describe_processes(const std::vector<pid_t>& pids) {
  std::string text;
  for (pid_t pid : pids) {
    if (!text.empty()) text += ", ";
    text += std::to_string(pid) + " (" + command_name(pid) + ")";
  }
  return text.empty() ? "none" : text;
}

void sleep_briefly() {
  ::usleep(10'000);
}

}  // namespace tavelin::testing
