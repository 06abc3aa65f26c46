#include "terminal/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include "terminal/restore.h"

namespace tavelin {
namespace {
constexpr unsigned kTimerClock = 1193180;
}  // namespace

unsigned tone_divisor(unsigned hz) {
  return hz == 0 ? 0 : kTimerClock / hz;
}

Speaker::Speaker(int tty_fd) : fd_(tty_fd) {
  // KDGETMODE answers only on a virtual console; the silent tone then tells
  // whether this process may make one there.
  int mode = 0;
  audible_ = ::ioctl(fd_, KDGETMODE, &mode) == 0 && ::ioctl(fd_, KIOCSOUND, 0) == 0;
}

void Speaker::start(unsigned hz) {
  const unsigned divisor = tone_divisor(hz);
  if (!audible_ || divisor == 0) return;
  note_sounding(true);
  ::ioctl(fd_, KIOCSOUND, static_cast<unsigned long>(divisor));
}

void Speaker::stop() {
  if (!audible_) return;
  ::ioctl(fd_, KIOCSOUND, 0);
  note_sounding(false);
}

}  // namespace tavelin
