// The console operations under their classic names, on the one global console
// model and the devices installed for it.
#pragma once

#include <chrono>
#include <string_view>

#include "screen/console.h"
#include "screen/devices.h"
#include "screen/format.h"

namespace tavelin {

// The global console model every screen draws on.
Console& console();
// The devices the key, sound and clock operations use; set before the first
// of them is called.
void set_devices(Devices* devices);
Devices& devices();

inline void clrscr() {
  console().clrscr();
}
inline void textbackground(int n) {
  console().textbackground(n);
}
inline void textcolor(int n) {
  console().textcolor(n);
}
inline void gotoxy(int x, int y) {
  console().gotoxy(x, y);
}

// Expands the format and writes it at the cursor in the current colour pair.
template <typename... Args>
void cprintf(std::string_view format, const Args&... args) {
  console().write(format_cells(format, {FormatArg(args)...}));
}

int getch();
// Non-zero when a key is waiting. A waiting Ctrl-C is the break key: it ends
// the program at once, as the PC did when a key test met it, by throwing
// Ending::by_signal(SIGINT) (screen/ending.h) up to main.
int kbhit();
// Waits until a key is waiting or the time is up; the clock poll's pause.
void wait_for_key(std::chrono::milliseconds timeout);

void sound(unsigned hz);
void nosound();
void delay(unsigned ms);

}  // namespace tavelin
