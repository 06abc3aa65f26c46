// The processes running on this machine, as /proc lists them: to find what
// a session left behind, however it was started or whoever adopted it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavelin::testing {

// The processes whose environment holds one of `entries` ("NAME=value")
// exactly. Only processes whose environment this process may read are seen
// (all of them for root).
std::vector<pid_t> processes_with_environment(const std::vector<std::string>& entries);

// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent);

// A process's command name (/proc/PID/comm), or "" once it has gone.
std::string command_name(pid_t pid);

// Waits until `find()` returns no process; what it returned last, empty when
// it emptied within `limit`.
template <typename Find>
std::vector<pid_t> await_none(Find find, std::chrono::milliseconds limit);

// "1234 (tavelin), 1240 (tav2.dat)", for failure messages.
std::string describe_processes(const std::vector<pid_t>& pids);

void sleep_briefly();  // 10 ms

template <typename Find>
std::vector<pid_t> await_none(Find find, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::vector<pid_t> left = find();
    if (left.empty() || std::chrono::steady_clock::now() >= until) return left;
    sleep_briefly();
  }
}

}  // namespace tavelin::testing
