// A small program on the terminal layer, run by the terminal tests inside a
// pseudo-terminal of their own. It draws a known picture, then reports on
// standard output each key code it reads and acts on a few keys:
//   q  returns from main            e  calls std::exit(0)
//   s  raises SIGSEGV               a  calls std::abort()
//   x  throws an exception nobody catches
//   w  reports the terminal size    c  runs the shell command given by --command
//   p  reports its process id
//   z  works on it longer than the lone-Escape timeout, as a slow screen would
// Options: --poll waits with key tests (kbhit) instead of key reads;
// --command CMD names the command for c, run as the program /bin/sh -c CMD.
// A termination request that ends the probe out of the command's run is
// reported as "ran into an ending" before it ends the probe.
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "screen/conio.h"
#include "screen/ending.h"
#include "screen/kit.h"
#include "terminal/keys.h"
#include "tty/signals.h"
#include "tty/terminal.h"

namespace {

using tavelin::Terminal;

struct Options {
  bool poll = false;
  std::string command;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--poll") options.poll = true;
    if (arg == "--command" && i + 1 < argc) options.command = argv[++i];
  }
  return options;
}

// One line on standard output, sent at once: the tests read it from a pipe.
void report(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (length <= 0) return;
  std::size_t size = std::min(static_cast<std::size_t>(length), sizeof line - 2);
  line[size++] = '\n';
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, size);
}

void draw_picture() {
  tavelin::renk(1, 15);
  tavelin::clrscr();
  tavelin::go(34, 12);
  tavelin::cprintf("TAVELIN PROBE");
}

void show_key(int code) {
  tavelin::renk(1, 14);
  tavelin::go(1, 25);
  tavelin::cprintf("key %d   ", code);
}

void run_command(Terminal& terminal, const Options& options) {
  int status = 0;
  try {
    status = terminal.run_program("/bin/sh", {"sh", "-c", options.command});
  } catch (const tavelin::Ending&) {
    report("ran into an ending");
    throw;
  }
  report("ran %d", status);
}

int next_key(const Options& options) {
  if (!options.poll) return tavelin::getch();
  while (!tavelin::kbhit()) tavelin::wait_for_key(std::chrono::milliseconds(50));
  return tavelin::getch();
}

// Acts on a key; false when the probe is to end.
bool act(int code, Terminal& terminal, const Options& options) {
  switch (code) {
    case 'q':
      return false;
    case 'e':
      std::exit(0);
    case 's':
      std::raise(SIGSEGV);
      break;
    case 'a':
      std::abort();
    case 'x':
      throw std::runtime_error("the probe's uncaught exception");
    case 'w':
      report("size %d %d", terminal.size().columns, terminal.size().rows);
      break;
    case 'c':
      run_command(terminal, options);
      break;
    case 'p':
      report("pid %d", static_cast<int>(::getpid()));
      break;
    case 'z':
      std::this_thread::sleep_for(tavelin::KeyDecoder::kEscapeTimeout * 2);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// The x key lets an exception escape on purpose.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  const Options options = parse(argc, argv);
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = Terminal::open(tavelin::console());
  } catch (const tavelin::NoTerminal& error) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.what());
    return 3;
  }
  tavelin::set_devices(terminal.get());
  draw_picture();
  terminal->flush();
  report("ready %d %d audible %d", terminal->size().columns, terminal->size().rows,
         terminal->audible() ? 1 : 0);
  try {
    for (;;) {
      const int code = next_key(options);
      report("key %d", code);
      show_key(code);
      if (!act(code, *terminal, options)) return 0;
    }
  } catch (const tavelin::Ending& ending) {
    // As the program's main: the terminal back first, then the ending.
    terminal->hand_back();
    if (ending.signal() != 0) tavelin::die_by_signal(ending.signal());
    return ending.status();
  }
}
