#include "system/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <csignal>

namespace tavelin {
namespace {

constexpr unsigned kTimerClock = 1193180;

// The console a tone sounds on, or -1: read by the way back from a signal
// handler. Set before the tone starts and cleared after it stops, so that a
// crash in between silences once too often rather than never.
volatile std::sig_atomic_t sounding_fd = -1;

}  // namespace

unsigned tone_divisor(unsigned hz) {
  return hz == 0 ? 0 : kTimerClock / hz;
}

void silence_speaker() noexcept {
  const int fd = sounding_fd;
  if (fd < 0) return;
  const int saved_errno = errno;
  ::ioctl(fd, KIOCSOUND, 0);
  sounding_fd = -1;
  errno = saved_errno;
}

Speaker::Speaker(int tty_fd) : fd_(tty_fd) {
  // KDGETMODE answers only on a virtual console; the silent tone then tells
  // whether this process may make one there.
  int mode = 0;
  audible_ = ::ioctl(fd_, KDGETMODE, &mode) == 0 && ::ioctl(fd_, KIOCSOUND, 0) == 0;
}

Speaker::~Speaker() {
  stop();
}

void Speaker::start(unsigned hz) {
  const unsigned divisor = tone_divisor(hz);
  if (!audible_ || divisor == 0) return;
  sounding_fd = fd_;
  ::ioctl(fd_, KIOCSOUND, static_cast<unsigned long>(divisor));
}

void Speaker::stop() {
  if (!audible_) return;
  ::ioctl(fd_, KIOCSOUND, 0);
  sounding_fd = -1;
}

}  // namespace tavelin
