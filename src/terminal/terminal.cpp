#include "terminal/terminal.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "terminal/child_program.h"
#include "terminal/clock.h"
#include "terminal/job_control.h"
#include "terminal/keys.h"
#include "terminal/restore.h"
#include "terminal/signals.h"
#include "terminal/speaker.h"
#include "terminal/terminfo.h"
#include "terminal/tty.h"

namespace tavelin {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes taken from the terminal in one read at most; the decoder's room
// limits it further.
constexpr std::size_t kReadChunk = 4096;

std::atomic<bool> one_open{false};

// An exit that skips the Terminal's destructor still gives the terminal back.
void restore_at_exit() {
  hand_back_terminal();
}

// The poll timeout that reaches `limit` without waking early; -1 for none.
int poll_timeout(std::optional<Clock::time_point> limit) {
  if (!limit) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*limit - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

std::optional<Clock::time_point> earlier(std::optional<Clock::time_point> a,
                                         std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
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

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(const Console& console, const TerminalSetting& setting)
      : console_(console),
        tty_(enter_sequence(setting.caps, !setting.charset.utf8)),
        speaker_(tty_.fd()),
        decoder_(setting.charset),
        presenter_(setting.caps, setting.charset) {
    static const bool registered = std::atexit(restore_at_exit) == 0;
    (void)registered;
    tty_.end_writes_on(signals_.ending_fd(), [this] { end_if_asked(); });
    tty_.enter_raw();
    size_ = tty_.size();
    foreign_revision_ = console.revision();
  }
  ~TtyTerminal() override { hand_back(); }

  int read_key() override {
    flush_unless_typeahead();
    while (!decoder_.has_key()) pump(std::nullopt);
    return decoder_.next();
  }

  bool key_waiting() override {
    flush_unless_typeahead();
    if (!decoder_.has_key()) pump(Clock::now());
    return decoder_.has_key();
  }

  int peek_key() override {
    while (!decoder_.has_key()) pump(std::nullopt);
    return decoder_.peek();
  }

  void wait_for_key(std::chrono::milliseconds timeout) override {
    flush_unless_typeahead();
    const auto until = Clock::now() + timeout;
    while (!decoder_.has_key() && Clock::now() < until) pump(until);
  }

  [[noreturn]] void on_break() override {
    hand_back();
    die_by_signal(SIGINT);
  }

  void sound(unsigned hz) override { speaker_.start(hz); }
  void nosound() override { speaker_.stop(); }
  bool audible() const override { return speaker_.audible(); }
  void delay(unsigned ms) override {
    flush_unless_typeahead();
    sleep_for(std::chrono::milliseconds(ms));
  }

  TimeOfDay gettime() override { return time_of_day(wall_now()); }
  Date getdate() override { return date_of(wall_now()); }
  std::chrono::milliseconds until_next_second() override { return until_second_after(wall_now()); }

  void flush() override {
    if (console_.revision() == foreign_revision_) return;
    const std::string bytes = presenter_.frame(console_, size_);
    if (bytes.empty()) return;
    note_picture();
    tty_.write_all(bytes);
  }

  int run_program(const std::string& path, const std::vector<std::string>& argv) override {
    flush();
    restore();
    const pid_t child = start_child_program(path, argv);
    const int status = child > 0 ? wait_as_one_job(child) : -1;
    take_back();
    foreign_revision_ = console_.revision();
    // What the command showed, if anything, stands where our picture would.
    note_picture();
    act_on_signals();
    return status;
  }

  void restore() override { tty_.leave_raw(); }
  void hand_back() override { hand_back_terminal(); }

  void leave_cursor_at_end() override {
    cursor_at_end_ = false;
    note_last_row(0);
  }

  void honour_pending_termination() override {
    if (const int signo = signals_.pending_termination()) terminate_by(signo);
  }

  void defer_termination(bool defer) override { deferred_ = defer; }

  TermSize size() const override { return size_; }

  void set_end_of_input(std::function<void()> action) override {
    end_of_input_ = std::move(action);
  }

 private:
  // Before a wait. While keys are already waiting (decoded, or readable on
  // the terminal) the screens run on without sending anything: the terminal
  // gets the picture reached when the input runs dry, and a burst of keys
  // costs one frame instead of one each. The console still sees every pass.
  void flush_unless_typeahead() {
    if (!typeahead()) flush();
  }

  bool typeahead() {
    if (decoder_.has_key()) return true;
    pollfd tty{tty_.fd(), POLLIN, 0};
    return ::poll(&tty, 1, 0) > 0 && (tty.revents & POLLIN) != 0;
  }

  // Waits for input, a signal or `until` (none: as long as it takes), then
  // handles what came: signals first, then bytes, then the decoder's clock.
  // The terminal is read only while the decoder has room, so what it cannot
  // take yet stays in the kernel's buffer, which holds the sender back.
  void pump(std::optional<Clock::time_point> until) {
    const bool room = decoder_.room() > 0;
    pollfd watched[2] = {{room ? tty_.fd() : -1, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, poll_timeout(earlier(decoder_.deadline(), until)));
    if (ready > 0 && watched[1].revents != 0) signals_.drain();
    act_on_signals();
    const bool readable = ready > 0 && watched[0].revents != 0;
    // Nothing was waiting: whatever comes next is new, not left behind.
    if (!readable && room) backlog_ = false;
    if (readable) read_input(watched[0].revents);
    decoder_.tick(Clock::now());
    if (decoder_.take_suspend_request()) suspend();
  }

  void read_input(short events) {
    char bytes[kReadChunk];
    const std::size_t wanted = std::min(sizeof bytes, decoder_.room());
    const long count = tty_.read_some(bytes, wanted);
    if (count > 0) {
      const std::string_view got(bytes, static_cast<std::size_t>(count));
      // Bytes left behind by the last read were there all along: the time
      // the screens took since is no silence that ends an Escape.
      if (backlog_) {
        decoder_.feed_backlog(got, Clock::now());
      } else {
        decoder_.feed(got, Clock::now());
      }
      backlog_ = static_cast<std::size_t>(count) == wanted;
    } else if (count == 0 || (events & (POLLHUP | POLLERR | POLLNVAL))) {
      // Never poll a dead terminal again: it would be ready for ever.
      end_of_input();
    }
  }

  void act_on_signals() {
    end_if_asked();
    if (signals_.take_continue()) repaint_after(true);
    if (signals_.take_resize()) repaint_after(false);
    if (signals_.take_suspend()) suspend();
  }

  // Raw mode again, the size re-read, and the next flush repaints whole.
  void take_back() {
    tty_.enter_raw();
    size_ = tty_.size();
    presenter_.invalidate();
  }

  void repaint_after(bool modes_lost) {
    if (modes_lost) {
      take_back();
    } else {
      size_ = tty_.size();
      presenter_.invalidate();
    }
    flush();
  }

  // Ctrl-Z or SIGTSTP. Without a job-control shell nothing could continue a
  // stopped program, so then the program runs on as if nothing came.
  void suspend() {
    if (!signals_.stop_allowed() || !job_control_around()) return;
    // As at the end: the shell's report of the stopped job and its prompt go
    // below the picture, not over it.
    hand_back();
    stop_whole_job();
    repaint_after(true);
  }

  // Ends the program by the termination signal that has arrived, unless the
  // ending is deferred.
  void end_if_asked() {
    if (const int signo = signals_.pending_termination(); signo != 0 && !deferred_) {
      terminate_by(signo);
    }
  }

  // Waits for the child to end; returns its wait status. The two stop as one
  // job: a stop request that reaches this program goes to the child too
  // (Ctrl-Z typed in the child reaches both already).
  int wait_as_one_job(pid_t child) {
    // Readable once the child has ended; the signal pipe wakes the same wait,
    // so a request noted a moment before the wait is not missed.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (ended < 0) return reap(child);
    std::optional<int> status;
    while (!status) {
      pollfd watched[2] = {{ended, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
      ::poll(watched, 2, -1);
      if (watched[1].revents != 0) signals_.drain();
      if (signals_.take_suspend()) {
        status = stop_together(child);
      } else if (watched[0].revents != 0) {
        status = reap(child);
      }
    }
    ::close(ended);
    return *status;
  }

  // The child hands the terminal back and stops the group; once it has
  // stopped, this program stops too, so the shell sees the job stopped only
  // when the terminal is its own again. Nothing when the job has been
  // continued; the child's wait status when it ended instead (without job
  // control it does not stop).
  std::optional<int> stop_together(pid_t child) {
    ::kill(child, SIGTSTP);
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) < 0) {
      if (errno != EINTR) return -1;
    }
    if (!WIFSTOPPED(status)) return status;
    // The child's stop of the group reached this program too: met now.
    signals_.take_suspend();
    stop_whole_job();
    return std::nullopt;
  }

  static int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return status;
  }

  // The whole process group stops, as a shell's job: a companion that runs
  // stops with this program, and the shell sees the job stopped. Returns
  // once the job has been continued.
  void stop_whole_job() {
    signals_.stop_by_default(true);
    ::kill(0, SIGTSTP);
    signals_.stop_by_default(false);
    signals_.take_continue();
  }

  [[noreturn]] void terminate_by(int signo) {
    // The hang-up signal of a terminal that has really gone is its end.
    if (signo == SIGHUP && tty_.hung_up()) end_of_input();
    hand_back();
    die_by_signal(signo);
  }

  [[noreturn]] void end_of_input() {
    hand_back();
    if (end_of_input_) end_of_input_();
    std::exit(0);
  }

  // A picture now stands on the terminal at its present size.
  void note_picture() {
    if (cursor_at_end_) note_last_row(last_row_drawn(size_));
  }

  const Console& console_;
  Tty tty_;
  SignalWatch signals_;
  Speaker speaker_;
  KeyDecoder decoder_;
  Presenter presenter_;
  TermSize size_;
  bool deferred_ = false;
  bool cursor_at_end_ = true;  // endings put the cursor below the picture
  // The last read took all it asked for, so more may be waiting behind it.
  bool backlog_ = false;
  // The console's revision when the terminal last showed someone else's
  // picture: at opening, and when an outside command ended.
  unsigned long foreign_revision_;
  std::function<void()> end_of_input_;
};

// The restore routine's bytes for this terminal, computed now: a signal
// handler only copies them out.
void prepare_restore(const Capabilities& caps) {
  const std::string leave = leave_sequence(caps);
  set_leave_sequence(leave);
  const CursorAddress& cursor = caps.cursor;
  set_hand_back_move({caps.attributes_off, cursor.prefix, cursor.middle, cursor.suffix,
                      cursor.row_first, cursor.origin});
}

bool asks_for_no_colour() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

TerminalSetting read_terminal_setting() {
  const char* term = std::getenv("TERM");
  TerminalEntry entry = look_up_terminal(term != nullptr ? term : "", asks_for_no_colour());
  if (!entry.caps) throw NoTerminal(entry.refusal);
  return TerminalSetting{std::move(*entry.caps), locale_charset()};
}

Terminal::~Terminal() {
  one_open = false;
}

std::unique_ptr<Terminal> Terminal::open(const Console& console) {
  if (one_open.exchange(true)) throw std::logic_error("a terminal is already open");
  try {
    const TerminalSetting setting = read_terminal_setting();
    prepare_restore(setting.caps);
    return std::make_unique<TtyTerminal>(console, setting);
  } catch (...) {
    one_open = false;
    throw;
  }
}

}  // namespace tavelin
