// The operating-system services that start-up, shutdown and the brand menu
// use, under the PC's names, behind one small seam that tests replace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavelin {

class Platform {
 public:
  virtual ~Platform() = default;
  // The current drive: 0 for A:, 1 for B:, 2 for C: and so on.
  virtual int getdisk() = 0;
  // Whether an ordinary file of this name lies in the current directory
  // (directories, devices and the like do not count).
  virtual bool findfirst(std::string_view name) = 0;
  // Runs the program file `path` with the words `argv` (argv[0] first),
  // without a shell, and waits for it; the result is returned but nobody
  // looks at it. A termination request that comes meanwhile waits until the
  // program has ended, then ends this one (a thrown Ending).
  virtual int run_program(const std::string& path, const std::vector<std::string>& argv) = 0;
  // Conventional memory in kilobytes.
  virtual int biosmemory() = 0;
  // Text to standard output. When that is the console, it shows at the
  // cursor in the colours of the cells it covers.
  virtual void printf(std::string_view text) = 0;
};

void set_platform(Platform* platform);
Platform& platform();

}  // namespace tavelin
