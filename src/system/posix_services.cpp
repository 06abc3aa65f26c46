/*
 * Both answers come from one stat call each; if it fails, they are drive 2 and false.
 */
#include "system/posix_services.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace tavelin {
namespace {
constexpr unsigned kFloppyMajor = 2;  // the block devices /dev/fd0, /dev/fd1, ...
}  // namespace

int current_drive() {
  struct stat here {};
  if (::stat(".", &here) != 0 || major(here.st_dev) != kFloppyMajor) return 2;
  // Only the low two bits count: minor 5 gives 1, minor 2 gives 0.
  return (minor(here.st_dev) & 3) == 1 ? 1 : 0;
}

bool ordinary_file_exists(std::string_view name) {
  struct stat file {};
  // stat follows symbolic links, so a link to an ordinary file counts.
  return ::stat(std::string(name).c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

}  // namespace tavelin
