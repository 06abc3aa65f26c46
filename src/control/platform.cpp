#include "control/platform.h"

#include <cassert>

namespace tavelin {
namespace {
Platform* installed = nullptr;
}  // namespace

void set_platform(Platform* p) {
  installed = p;
}

Platform& platform() {
  assert(installed != nullptr && "set_platform must come first");
  return *installed;
}

}  // namespace tavelin
