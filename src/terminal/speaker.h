// The PC speaker as the Linux virtual console offers it: the kernel tone of
// KIOCSOUND. On any other terminal it is silent.
#pragma once

namespace tavelin {

class Speaker {
 public:
  // Finds out whether `tty_fd` is a virtual console that can sound a tone.
  explicit Speaker(int tty_fd);

  bool audible() const { return audible_; }
  void start(unsigned hz);
  void stop();

 private:
  int fd_ = -1;
  bool audible_ = false;
};

// The divisor of the PC timer's 1,193,180 Hz clock that gives `hz`.
unsigned tone_divisor(unsigned hz);

}  // namespace tavelin
