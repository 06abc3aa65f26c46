// TAVELIN: the car catalogue on the terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "control/command_line.h"
#include "control/posix_platform.h"
#include "control/program.h"
#include "messages/locale_name.h"
#include "screen/conio.h"
#include "screen/ending.h"
#include "system/private_process.h"
#include "terminal/charset.h"
#include "tty/signals.h"
#include "tty/terminal.h"

int main(int argc, char** argv) {
  using namespace tavelin;
  keep_process_private();
  // Before the C library or a companion reads them: a visitor's ssh sets
  // these.
  forget_malformed_locale_names();
  if (const auto status = serve_command_line(argc, argv)) return *status;
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = Terminal::open(console());
  } catch (const NoTerminal& e) {
    // Before any companion runs and before anything reaches the terminal.
    const std::string message = encode_text(e.what(), locale_charset());
    std::fprintf(stderr, "tavelin: %s\n", message.c_str());
    return 1;
  }
  PosixPlatform os(*terminal);
  set_devices(terminal.get());
  set_platform(&os);
  try {
    const int status = tavelin_main();
    terminal->flush();      // the last screen stays on the terminal
    terminal->hand_back();  // and the shell's prompt goes below it
    return status;
  } catch (const Ending& ending) {
    // Ended early (the break key, the end of input, a termination signal):
    // the picture as the terminal last got it stays, the prompt below it.
    terminal->hand_back();
    if (ending.signal() != 0) die_by_signal(ending.signal());
    return ending.status();
  }
}
