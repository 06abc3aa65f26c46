#include "system/private_process.h"

#include <sys/prctl.h>

namespace tavelin {

void keep_process_private() {
  // Cannot fail with these arguments; nothing to do if a kernel refused.
  (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace tavelin
