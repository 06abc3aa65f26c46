// Running children and job control: a companion program started and waited
// for, this program and its child stopping as one job, and the stop of the
// whole job that Ctrl-Z asks for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tty/signals.h"

namespace tavelin {

class ChildRunner {
 public:
  explicit ChildRunner(SignalWatch& signals) : signals_(signals) {}

  // Runs the program file `path` with the words `argv` (argv[0] first)
  // straight, without a shell, and waits for it to end. A stop request that
  // reaches this program meanwhile stops both. Returns the wait status, -1
  // when it could not start. The terminal is the caller's to hand over.
  // `meanwhile`, when given, runs once the child has started, before the
  // wait: work of this program's own that the child's run can hide. The
  // child is waited for even when it throws.
  int run(const std::string& path, const std::vector<std::string>& argv,
          const std::function<void()>& meanwhile = {});

  // This program may stop itself: stop signals were not ignored at start and
  // a job-control shell is there to continue it.
  bool can_stop() const;
  // The whole process group stops, as a shell's job: a companion that runs
  // stops with this program, and the shell sees the job stopped. Returns
  // once the job has been continued.
  void stop_whole_job();

 private:
  int wait_as_one_job(pid_t child);
  std::optional<int> stop_together(pid_t child);

  SignalWatch& signals_;
};

}  // namespace tavelin
