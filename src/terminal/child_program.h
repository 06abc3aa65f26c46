// Another program started straight from its file, without a shell, and
// waited for.
#pragma once

#include <string>
#include <vector>

namespace tavelin {

// Starts the program file `path` with the words `argv` (argv[0] first, which
// need not be the file's name), the environment, the streams and the current
// directory of this process, and waits until it has ended. Returns its wait
// status, or -1 when it could not be started at all (no such file, no exec
// permission, not a format the system runs); nothing is printed either way.
int run_child_program(const std::string& path, const std::vector<std::string>& argv);

}  // namespace tavelin
