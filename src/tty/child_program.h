// Another program started straight from its file, without a shell.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tavelin {

// Starts the program file `path` with the words `argv` (argv[0] first, which
// need not be the file's name), with the environment, the streams, the
// current directory and the process group of this process. Returns its
// process id, or -1 when it could not be started at all (no such file, no
// exec permission, not a format the system runs); nothing is printed either
// way. The signals in `handled` (those with a handler of this program's)
// start at their default action, as they would anyway: named, the child
// resets them without first asking each signal's action, before its exec.
pid_t start_child_program(const std::string& path, const std::vector<std::string>& argv,
                          const sigset_t& handled);

}  // namespace tavelin
