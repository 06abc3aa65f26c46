// The PC speaker as the Linux virtual console offers it: the kernel tone of
// KIOCSOUND. On any other terminal it is silent.
#pragma once

namespace tavelin {

class Speaker {
 public:
  // Finds out whether `tty_fd` is a virtual console that can sound a tone.
  explicit Speaker(int tty_fd);
  // Silences a tone still sounding.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool audible() const { return audible_; }
  void start(unsigned hz);
  void stop();

 private:
  int fd_ = -1;
  bool audible_ = false;
};

// The divisor of the PC timer's 1,193,180 Hz clock that gives `hz`.
unsigned tone_divisor(unsigned hz);

// Stops the tone a Speaker started, if one sounds: the way back on every
// ending, a crash included. Async-signal-safe.
void silence_speaker() noexcept;

}  // namespace tavelin
