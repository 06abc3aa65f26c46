// The companion viewer, installed as tav2.dat: shows the screen image named
// as its one argument until a key is pressed or 5 seconds have passed.
//   tav2.dat <screen image>
// It takes that one key and no more: keys typed together with it stay in
// the terminal for the program that runs the viewer, or for the shell.
// The image is checked before the terminal is touched, so a bad file leaves
// the terminal exactly as it was and only a message on standard error.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "messages/messages.h"
#include "screen/conio.h"
#include "screen/ending.h"
#include "screen_image.h"
#include "system/private_process.h"
#include "terminal/charset.h"
#include "terminal/visible_text.h"
#include "tty/signals.h"
#include "tty/start_limits.h"
#include "tty/terminal.h"

namespace {

constexpr std::chrono::seconds kShowFor{5};

// One line on standard error. Through stdio, not iostreams: with a static
// libstdc++ these would bring their whole machinery into every start of the
// title screen.
void say(const std::string& line) {
  std::fputs((line + '\n').c_str(), stderr);
}

// The name it was called by, made harmless for its messages, as every text
// from the command line is.
std::string program_name(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return "tav2.dat";
  const char* slash = std::strrchr(argv0, '/');
  return tavelin::visible_text(slash != nullptr ? slash + 1 : argv0, tavelin::locale_charset());
}

std::optional<tavelin::Cells> load(const std::string& name, const std::string& path) {
  try {
    return tavelin::load_image(path);
  } catch (const tavelin::ImageFileError& e) {
    say(name + ": " +
        tavelin::encode_text(tavelin::visible_text(e.what()), tavelin::locale_charset()));
    return std::nullopt;
  }
}

// Takes the key that ended the wait off the keyboard, both codes of an
// extended key, so that none of it is left over for whoever reads next.
void consume_key(tavelin::Devices& keyboard) {
  if (!keyboard.key_waiting()) return;
  if (keyboard.read_key() == 0) keyboard.read_key();
}

void show(const tavelin::Cells& cells) {
  tavelin::console().load(cells);
  // Bottom-right: the one cell that the screens leave blank for it.
  tavelin::gotoxy(tavelin::kColumns, tavelin::kRows);
}

// Everything after the start's limits are checked; the terminal, once
// taken, is left in `terminal` for the way out.
int run(int argc, char** argv, const std::string& name,
        std::unique_ptr<tavelin::Terminal>& terminal) {
  if (argc != 2) {
    const tavelin::Charset charset = tavelin::locale_charset();
    const std::string usage =
        tavelin::fill_in(tavelin::translate("usage: %s <screen image>"), {name});
    const std::string what = tavelin::fill_in(
        tavelin::translate(
            "Shows an 80x25 screen image of %s bytes until a key is pressed or %s seconds pass."),
        {std::to_string(tavelin::kImageBytes), std::to_string(kShowFor.count())});
    say(tavelin::encode_text(usage, charset));
    say(tavelin::encode_text(what, charset));
    return 2;
  }
  const std::optional<tavelin::Cells> cells = load(name, argv[1]);
  if (!cells) return 1;

  try {
    // The program that runs the viewer hands the terminal back itself (a line
    // feed here would scroll the picture before it takes over), and reads on
    // from the end of the key this one takes.
    terminal = tavelin::Terminal::open(
        tavelin::console(), {.cursor_below_at_end = false, .hand_over_at_key_boundary = true});
  } catch (const tavelin::NoTerminal& e) {
    const std::string message =
        tavelin::fill_in(tavelin::translate("no terminal to show %s on: %s"),
                         {tavelin::visible_text(argv[1], tavelin::locale_charset()), e.what()});
    say(name + ": " + tavelin::encode_text(message, tavelin::locale_charset()));
    return 1;
  }
  tavelin::set_devices(terminal.get());
  try {
    show(*cells);
    terminal->flush();
    tavelin::wait_for_key(kShowFor);
    terminal->read_to_key_boundary();
    consume_key(*terminal);
  } catch (const tavelin::Ending& ending) {
    terminal->hand_back();
    if (ending.signal() != 0) tavelin::die_by_signal(ending.signal());
    return ending.status();
  }
  terminal->restore();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tavelin::keep_process_private();
  // First, while nothing else can have failed for want of memory or stack.
  if (!tavelin::take_memory_reserve()) {
    tavelin::say_out_of_memory_plainly("tav2.dat");
    return 1;
  }
  if (const auto refusal = tavelin::stack_refusal()) {
    if (refusal->plain) {
      tavelin::say_plainly("tav2.dat", refusal->line.c_str());
    } else {
      say("tav2.dat: " + tavelin::encode_text(refusal->line, tavelin::locale_charset()));
    }
    return 1;
  }
  std::unique_ptr<tavelin::Terminal> terminal;
  try {
    return run(argc, argv, program_name(argc > 0 ? argv[0] : nullptr), terminal);
  } catch (const std::bad_alloc&) {
    const std::string line = tavelin::out_of_memory_line();
    if (terminal) terminal->hand_back();
    say("tav2.dat: " + tavelin::encode_text(line, tavelin::locale_charset()));
    return 1;
  }
}
