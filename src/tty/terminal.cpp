#include "tty/terminal.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "screen/ending.h"
#include "system/clock.h"
#include "terminal/palette.h"
#include "terminal/window_size.h"
#include "tty/job_control.h"
#include "tty/restore.h"
#include "tty/size_notice.h"
#include "tty/terminfo.h"

namespace tavelin {
namespace {

using Clock = TtyReader::Clock;

std::atomic<bool> one_open{false};

// An exit that skips the Terminal's destructor still gives the terminal back.
void restore_at_exit() {
  hand_back_terminal();
}

void sleep_for(std::chrono::milliseconds span) {
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  const long long ns = until.tv_nsec + static_cast<long long>(span.count()) * 1'000'000;
  until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
  until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// The restore routine's bytes for this terminal, computed now: a signal
// handler only copies them out.
void prepare_restore(const Capabilities& caps) {
  const std::string leave = leave_sequence(caps);
  set_leave_sequence(leave);
  const CursorAddress& cursor = caps.cursor;
  set_hand_back_move({caps.attributes_off, cursor.prefix, cursor.middle, cursor.suffix,
                      cursor.row_first, cursor.origin});
}

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

ColourWish colour_wish() {
  const std::string_view colorterm = environment("COLORTERM");
  return ColourWish{!environment("NO_COLOR").empty(), environment(kColoursVariable) == "terminal",
                    colorterm == "truecolor" || colorterm == "24bit"};
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(const Console& console, TerminalOptions options) {
  if (one_open.exchange(true)) throw std::logic_error("a terminal is already open");
  int fd = -1;
  try {
    // No terminal at all is what to report then, not the TERM that goes
    // with it (over ssh -T, TERM is unset as well).
    fd = open_controlling_terminal();
    FoundOrRefused found = find_terminal_entry(environment("TERM"));
    if (!found.entry) throw NoTerminal(found.refusal);
    return std::unique_ptr<Terminal>(new Terminal(fd, console, std::move(*found.entry), options));
  } catch (...) {
    if (fd >= 0) ::close(fd);
    one_open = false;
    throw;
  }
}

Terminal::Terminal(int fd, const Console& console, FoundEntry entry, TerminalOptions options)
    : console_(console),
      opened_at_(console.revision()),
      options_(options),
      charset_(locale_charset()),
      tty_(fd, size_to_draw({}, size_from_environment(environment("COLUMNS"), environment("LINES")),
                            entry.size())),
      speaker_(tty_.fd()),
      reader_(tty_.fd(), charset_),
      entry_(std::move(entry)),
      children_(signals_) {
  static const bool registered = std::atexit(restore_at_exit) == 0;
  (void)registered;
  reader_.read_sparingly(options.hand_over_at_key_boundary);
}

// The writer, made at its first need or while the start's companion runs.
TtyWriter& Terminal::writer() {
  if (!writer_) finish_setting();
  return *writer_;
}

// The rest of the setting: what the terminal can do, in the colours wished
// for; the restore routine's bytes; the writer.
void Terminal::finish_setting() {
  const TerminalEntry entry = entry_->read(colour_wish());
  entry_.reset();
  const Capabilities& caps = *entry.caps;
  prepare_restore(caps);
  writer_.emplace(tty_.fd(), console_, caps, charset_, enter_sequence(caps, !charset_.utf8),
                  tty_.size(), opened_at_);
  if (!options_.cursor_below_at_end) writer_->leave_cursor_at_end();
  writer_->end_writes_on(signals_.ending_fd(), [this] { end_if_asked(); });
}

Terminal::~Terminal() {
  hand_back();
  one_open = false;
}

int Terminal::read_key() {
  flush_unless_typeahead();
  while (!key_for_the_screens()) pump(std::nullopt);
  return reader_.next();
}

// One look at the terminal answers both whether a key waits and whether
// the picture goes out now; a look that found it silent a moment ago (the
// clock's wait, just ended) stands. A key that came since is read by the
// next wait at once.
bool Terminal::key_waiting() {
  if (!key_for_the_screens() && !reader_.just_found_silent()) pump(Clock::now());
  if (!key_for_the_screens()) flush();
  return key_for_the_screens();
}

int Terminal::peek_key() {
  while (!key_for_the_screens()) pump(std::nullopt);
  return reader_.peek();
}

void Terminal::wait_for_key(std::chrono::milliseconds timeout) {
  flush_unless_typeahead();
  const auto until = Clock::now() + timeout;
  while (!key_for_the_screens() && Clock::now() < until) pump(until);
}

void Terminal::sound(unsigned hz) {
  speaker_.start(hz);
}

void Terminal::nosound() {
  speaker_.stop();
}

bool Terminal::audible() const {
  return speaker_.audible();
}

void Terminal::delay(unsigned ms) {
  flush_unless_typeahead();
  sleep_for(std::chrono::milliseconds(ms));
}

TimeOfDay Terminal::gettime() {
  return clock_.time_of_day(wall_now());
}

Date Terminal::getdate() {
  return date_of(wall_now());
}

std::chrono::milliseconds Terminal::until_next_second() {
  return until_second_after(wall_now());
}

void Terminal::flush() {
  // Nothing drawn since opening: nothing to send, and the setting may still
  // be finished while a companion runs.
  if (!writer_ && console_.revision() == opened_at_) return;
  if (writer().has_own_picture()) take_unless_taken();
  writer().flush();
}

int Terminal::run_program(const std::string& path, const std::vector<std::string>& argv) {
  flush();
  // The command reads on from a key boundary: none of a key that was begun
  // is left to it.
  read_to_key_boundary();
  restore();
  // A termination request waits until the command has given the terminal
  // back: the command, not this program, owns it meanwhile.
  deferred_ = true;
  int status = -1;
  try {
    // While it runs: what is left of the setting, and the time zone, read
    // once for the clock that the next screen may show.
    status = children_.run(path, argv, [this] {
      writer();
      ::tzset();
    });
  } catch (...) {
    deferred_ = false;
    throw;
  }
  deferred_ = false;
  take_back();
  // What the command showed, if anything, stands where our picture would.
  writer().outside_picture_shown();
  act_on_signals();
  return status;
}

void Terminal::restore() {
  tty_.leave_raw();
}

void Terminal::hand_back() {
  hand_back_terminal();
}

TermSize Terminal::size() const {
  // The writer takes the size the terminal reports when it is made.
  return writer_ ? writer_->size() : tty_.size();
}

void Terminal::read_to_key_boundary() {
  const bool was = reader_.reads_sparingly();
  reader_.read_sparingly(true);
  while (const std::optional<Clock::time_point> limit = reader_.deadline()) pump(limit);
  reader_.read_sparingly(was);
}

// Whether a key waits for the screens: none does while the size notice
// hides them.
bool Terminal::key_for_the_screens() {
  if (!notice_hides_the_screen(writer().size())) return reader_.has_key();
  if (drop_keys_behind_notice(reader_) && !interrupt_foreground_job(tty_.fd())) {
    // Without a foreground job to signal, the program alone ends as
    // interrupted.
    throw Ending::by_signal(SIGINT);
  }
  return false;
}

// Before a wait. While keys are already waiting (decoded, or readable on
// the terminal) the screens run on without sending anything: the terminal
// gets the picture reached when the input runs dry, and a burst of keys
// costs one frame instead of one each. The console still sees every pass.
// Nothing drawn since the last frame (the clock's next wait) needs no look
// at the terminal at all.
void Terminal::flush_unless_typeahead() {
  if (!writer().drawn_since_frame()) return;
  if (!reader_.typeahead()) flush();
}

// Waits for input, a signal or `until` (none: as long as it takes), then
// handles what came: signals first, then bytes, then the decoder's clock.
void Terminal::pump(std::optional<Clock::time_point> until) {
  take_unless_taken();  // keys come one by one, unechoed, only in raw mode
  const TtyReader::Ready ready = reader_.wait(until, signals_.wake_fd());
  if (ready.woken) signals_.drain();
  act_on_signals();
  try {
    reader_.take(ready);
  } catch (const Ending&) {
    // The terminal has gone. A pty's reader sees that before the kernel
    // sends the hang-up's SIGHUP, which may then come after the handlers
    // are put back: it is this same ending, and must not turn it into a
    // death by signal.
    signals_.hang_up_taken();
    throw;
  }
  if (reader_.take_suspend_request()) suspend();
}

void Terminal::act_on_signals() {
  end_if_asked();
  if (signals_.take_continue()) repaint_after(true);
  if (signals_.take_resize()) repaint_after(false);
  if (signals_.take_suspend()) suspend();
}

// Raw mode again, the size re-read, and the next flush repaints whole.
void Terminal::take_back() {
  TtyWriter& out = writer();  // first: the restore routine's bytes are set
  tty_.enter_raw();
  out.enter_with_next_frame();
  out.repaint_at(tty_.size());
  taken_ = true;
}

// The first time the program shows or reads anything.
void Terminal::take_unless_taken() {
  if (!taken_) take_back();
}

void Terminal::repaint_after(bool modes_lost) {
  if (modes_lost) {
    take_back();
  } else {
    writer().repaint_at(tty_.size());
  }
  flush();
}

// Ctrl-Z or SIGTSTP. Without a job-control shell nothing could continue a
// stopped program, so then the program runs on as if nothing came.
void Terminal::suspend() {
  if (!children_.can_stop()) return;
  // As at the end: the shell's report of the stopped job and its prompt go
  // below the picture, not over it.
  hand_back();
  children_.stop_whole_job();
  repaint_after(true);
}

// Ends the program by the termination signal that has arrived, unless the
// ending is deferred.
void Terminal::end_if_asked() {
  if (const int signo = signals_.pending_termination(); signo != 0 && !deferred_) {
    terminate_by(signo);
  }
}

void Terminal::terminate_by(int signo) {
  // The hang-up signal of a terminal that has really gone is its end of
  // input.
  if (signo == SIGHUP && tty_.hung_up()) throw Ending::exit_with(0);
  throw Ending::by_signal(signo);
}

}  // namespace tavelin
