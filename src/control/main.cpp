// TAVELIN: the car catalogue on the terminal.
#include <cstdio>
#include <memory>
#include <new>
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
#include "tty/start_limits.h"
#include "tty/terminal.h"

namespace {

// One line on standard error, in the terminal's character set.
void say(const std::string& line) {
  const std::string message = tavelin::encode_text(line, tavelin::locale_charset());
  std::fprintf(stderr, "tavelin: %s\n", message.c_str());
}

// Everything after the start's limits are checked; the terminal, once
// taken, is left in `terminal` for the way out.
int run(int argc, char** argv, std::unique_ptr<tavelin::Terminal>& terminal) {
  using namespace tavelin;
  keep_process_private();
  // Before the C library or a companion reads them: a visitor's ssh sets
  // these.
  forget_malformed_locale_names();
  if (const auto status = serve_command_line(argc, argv)) return *status;
  try {
    terminal = Terminal::open(console());
  } catch (const NoTerminal& e) {
    // Before any companion runs and before anything reaches the terminal.
    say(e.what());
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

}  // namespace

int main(int argc, char** argv) {
  using namespace tavelin;
  // First, while nothing else can have failed for want of memory or stack.
  if (!take_memory_reserve()) {
    say_out_of_memory_plainly("tavelin");
    return 1;
  }
  if (const auto refusal = stack_refusal()) {
    if (refusal->plain) {
      say_plainly("tavelin", refusal->line.c_str());
    } else {
      say(refusal->line);
    }
    return 1;
  }
  std::unique_ptr<Terminal> terminal;
  try {
    return run(argc, argv, terminal);
  } catch (const std::bad_alloc&) {
    const std::string line = out_of_memory_line();
    if (terminal) terminal->hand_back();
    say(line);
    return 1;
  }
}
