// What the console operations reach beyond the cell model: the keyboard, the
// speaker, the clock and calendar. The terminal layer supplies the real ones;
// tests supply scripted ones. Every wait (a key read, a key test, a delay)
// first makes the console's picture visible.
#pragma once

#include <chrono>
#include <cstdint>

namespace tavelin {

struct TimeOfDay {  // fields in the order the PC's record has them
  std::uint8_t ti_min = 0;
  std::uint8_t ti_hour = 0;
  std::uint8_t ti_hund = 0;
  std::uint8_t ti_sec = 0;
};

struct Date {
  std::int16_t da_year = 0;
  std::uint8_t da_day = 0;
  std::uint8_t da_mon = 0;
};

class Devices {
 public:
  virtual ~Devices() = default;

  // Keyboard: PC key codes 0–255, an extended key as 0 then its scan code.
  virtual int read_key() = 0;      // blocks until a code is there
  virtual bool key_waiting() = 0;  // never blocks
  virtual int peek_key() = 0;      // the next code; only when one is waiting
  // Returns when a key is waiting or the time has passed, whichever is first.
  virtual void wait_for_key(std::chrono::milliseconds timeout) = 0;

  // Speaker. `audible` tells whether a started tone can be heard at all.
  virtual void sound(unsigned hz) = 0;
  virtual void nosound() = 0;
  virtual bool audible() const = 0;
  virtual void delay(unsigned ms) = 0;

  // Clock and calendar, local time.
  virtual TimeOfDay gettime() = 0;
  virtual Date getdate() = 0;
  // Time until the shown second next changes.
  virtual std::chrono::milliseconds until_next_second() = 0;
};

}  // namespace tavelin
