#include "control/posix_platform.h"

#include <unistd.h>

#include <cstdio>

#include "screen/conio.h"
#include "screen/cp857.h"

namespace tavelin {

// On the console the text lands in the console's cells, at the cursor and
// in the colours already there; redirected, it goes to the target as it is.
void PosixPlatform::printf(std::string_view text) {
  if (::isatty(STDOUT_FILENO)) {
    console().write_keeping_colours(to_cells(text));
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

}  // namespace tavelin
