#include "screen/conio.h"

#include <cassert>
#include <csignal>

#include "screen/ending.h"

namespace tavelin {
namespace {
Devices* installed = nullptr;
constexpr int kBreakKey = 3;  // Ctrl-C
}  // namespace

Console& console() {
  static Console console;
  return console;
}

void set_devices(Devices* d) {
  installed = d;
}

Devices& devices() {
  assert(installed != nullptr && "set_devices must come first");
  return *installed;
}

int getch() {
  return devices().read_key();
}

int kbhit() {
  if (!devices().key_waiting()) return 0;
  // The break key ends the program as SIGINT would; the ending travels up to
  // main, which hands the terminal back first.
  if (devices().peek_key() == kBreakKey) throw Ending::by_signal(SIGINT);
  return 1;
}

void wait_for_key(std::chrono::milliseconds timeout) {
  devices().wait_for_key(timeout);
}

void sound(unsigned hz) {
  if (hz > 18) devices().sound(hz);
}
void nosound() {
  devices().nosound();
}
void delay(unsigned ms) {
  devices().delay(ms);
}

}  // namespace tavelin
