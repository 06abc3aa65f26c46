/*
 * Finds the program and its companion files from the running executable's own directory, or takes
 * the installed places when that directory is unknown, then changes directory and replaces the
 * process. A failed step is reported with its errno text and control returns to the caller.
 */
#include "launcher/start_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace tavelin {
namespace {

// The directory of the running executable, or empty when /proc cannot say.
std::string own_directory() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminating zero and cuts a long path silently, so a completely filled buffer
  // counts as unreadable.
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof path) return {};
  const std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

void say_failure(const std::string& what, int error) {
  std::fprintf(stderr, "tavelin: %s: %s\n", what.c_str(), std::strerror(error));
}

}  // namespace

void start_program(const InstalledPlaces& places, char* const argv[], char* const envp[]) {
  const std::string here = own_directory();
  const std::string program =
      here.empty() ? places.installed_program : here + "/" + places.program_from_here;
  const std::string companions =
      here.empty() ? places.installed_companions : here + "/" + places.companions_from_here;
  if (::chdir(companions.c_str()) != 0) {
    say_failure(companions, errno);
    return;
  }
  ::execve(program.c_str(), argv, envp);
  say_failure(program, errno);
}

}  // namespace tavelin
