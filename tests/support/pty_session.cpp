/*
 * Runs a program in a forked child on a pseudo-terminal and lets a test type at it, read what it
 * draws and wait for its end. The constructor prepares the terminal, pipe, words and environment
 * before the fork; the child then sets up its session, descriptors and signals and calls exec.
 * Output arrives through collect, which most waits call repeatedly so that a full terminal does
 * not block the program. ended_ and status_ record the one successful reaping, after which the
 * process id must no longer be waited for or signalled.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tavelin::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A typed write that makes no progress for this long is given up.
constexpr auto kTypingPatience = 10s;

// The words of a command line or an environment, as exec takes them. The
// strings must outlive the pointers.
std::vector<char*> pointers_to(std::vector<std::string>& words) {
  std::vector<char*> out;
  out.reserve(words.size() + 1);
  for (std::string& word : words) out.push_back(word.data());
  // execve finds the end of the list by this null pointer: two words make three entries.
  out.push_back(nullptr);
  return out;
}

// "LANG=C" gives "LANG". Without a '=', find returns npos and substr keeps the whole entry, so a
// bare NAME matches "NAME=value".
std::string name_of(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

bool names_same(const std::string& a, const std::string& b) {
  return name_of(a) == name_of(b);
}

// The test's own environment with the options' entries added or put in place
// of those of the same name; of several entries of one name the last counts,
// and a bare NAME removes the variable.
std::vector<std::string> environment_for(const PtyOptions& options) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) out.emplace_back(*entry);
  for (const std::string& given : options.environment) {
    // Erasing before adding lets the last entry win: "A=1" then "A=2" leaves "A=2". A bare "A"
    // stops after the erasure, while "A=" leaves an empty variable.
    std::erase_if(out, [&](const std::string& own) { return names_same(own, given); });
    if (given.find('=') != std::string::npos) out.push_back(given);
  }
  return out;
}

// What the child needs, built before the fork. It only borrows from the constructor's frame, which
// stays valid in the child because become_program never returns.
struct ChildSetup {
  const PtyOptions& options;
  int slave;
  int report_fd;  // -1 when the streams go to the terminal and no report pipe is asked for
  int output_fd;  // -1 when standard output is not redirected to a file
  char* const* argv;
  char* const* envp;
};

// In the child between fork and exec: only plain system calls.
void connect_streams(const ChildSetup& setup) {
  if (setup.options.streams_on_terminal) {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(setup.slave, stream);
  } else {
    // Without the terminal, the program reads end of file at once, and its output and errors share
    // the report pipe.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(setup.report_fd, STDOUT_FILENO);
    ::dup2(setup.report_fd, STDERR_FILENO);
  }
  // Comes after both branches, so the file replaces the terminal or the pipe; standard error stays
  // where it was.
  if (setup.output_fd >= 0) ::dup2(setup.output_fd, STDOUT_FILENO);
}

// setsid comes first: only a session leader can take a controlling terminal, and the new process
// group, numbered like the child, is what the destructor kills.
[[noreturn]] void become_program(const ChildSetup& setup) {
  ::setsid();
  if (setup.options.with_terminal) ::ioctl(setup.slave, TIOCSCTTY, 0);
  if (!setup.options.directory.empty() && ::chdir(setup.options.directory.c_str()) != 0) {
    ::_exit(126);
  }
  // Must precede the use of descriptor 3 below: the slave or the output file may itself have that
  // number and would be overwritten.
  connect_streams(setup);
  if (setup.options.reports_on_fd3) {
    // dup2 onto itself would keep the close-on-exec flag.
    if (setup.report_fd == 3) {
      ::fcntl(3, F_SETFD, 0);
    } else {
      ::dup2(setup.report_fd, 3);
    }
  }
  ::close_range(setup.options.reports_on_fd3 ? 4 : 3, ~0U, 0);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Nothing the test run itself ignores reaches the program.
  for (int signo = 1; signo < NSIG; ++signo) {
    // Exec resets handlers but keeps ignored signals ignored, hence the explicit reset. The two
    // left out cannot be changed.
    if (signo != SIGKILL && signo != SIGSTOP) ::signal(signo, SIG_DFL);
  }
  // Has to follow the reset loop, which would undo it.
  if (setup.options.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
  for (int signo : setup.options.ignored_signals) ::signal(signo, SIG_IGN);
  // The signal mask also survives exec, so it is replaced as a whole; an empty list unblocks
  // everything.
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signo : setup.options.blocked_signals) sigaddset(&blocked, signo);
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  ::execve(setup.argv[0], setup.argv, setup.envp);
  ::_exit(127);
}

// Whether the process sleeps, waiting for something (Linux: its state in
// /proc is S).
bool sleeping(pid_t pid) {
  char stat[512];
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view text(stat, static_cast<std::size_t>(n));
  const std::size_t name_end = text.rfind(')');  // the name may hold spaces and parentheses
  // In "12 (sh) S 1" the last ')' is at index 6 and the state at index 8.
  return name_end != std::string_view::npos && name_end + 2 < text.size() &&
         text[name_end + 2] == 'S';
}

int open_output_file(const std::string& path) {
  if (path.empty()) return -1;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  return fd;
}

}  // namespace

PtySession::PtySession(PtyOptions options) {
  // Left at zero, the size tells the program that the terminal has 0 columns and 0 rows.
  winsize size{};
  if (!options.reports_no_size) {
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
  }
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Done before before_ is read, so the modes recorded there include the added ones.
  if (options.output_modes_added != 0) {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    modes.c_oflag |= options.output_modes_added;
    ::tcsetattr(slave_, TCSANOW, &modes);
  }
  ::tcgetattr(slave_, &before_);
  int pipe_fds[2] = {-1, -1};
  // When no pipe is needed, both ends stay -1 and reports_ becomes -1, which poll skips.
  const bool reports = !options.streams_on_terminal || options.reports_on_fd3;
  if (reports && ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int output_fd = open_output_file(options.output_file);

  std::vector<std::string> words{options.program};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<std::string> environment = environment_for(options);
  // These point into words and environment, which must not change from here until the fork.
  const std::vector<char*> argv = pointers_to(words);
  const std::vector<char*> envp = pointers_to(environment);

  pid_ = ::fork();
  if (pid_ == 0) {
    become_program({options, slave_, pipe_fds[1], output_fd, argv.data(), envp.data()});
  }
  // If the parent kept the writing end, reports_ would never reach end of file.
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (output_fd >= 0) ::close(output_fd);
  reports_ = pipe_fds[0];
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The test keeps its own hold on the terminal, so the program's output
  // stays readable after the program has gone.
}

PtySession::~PtySession() {
  // The second kill reaches a child that has not yet called setsid and so has no group of its own.
  if (!ended_ && pid_ > 0) {
    // Not reaped yet, so the number still names the program's own group:
    // the program and whatever it started.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, reports_}) {
    if (fd >= 0) ::close(fd);
  }
}

// Takes the accepted bytes off the caller's view: if 4 of 10 are taken, 6 remain. The master is
// non-blocking, so a full terminal leaves the view unchanged.
void PtySession::write_some(std::string_view& bytes) {
  const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
}

// The deadline moves with each bit of progress, so it limits a stall and not the whole typing. On
// giving up, the rest is dropped without an error.
void PtySession::type(std::string_view bytes) {
  auto give_up = Clock::now() + kTypingPatience;
  while (!bytes.empty() && master_ >= 0) {
    const std::size_t before = bytes.size();
    write_some(bytes);
    if (bytes.size() != before) give_up = Clock::now() + kTypingPatience;
    if (bytes.empty() || Clock::now() >= give_up) return;
    // The terminal's input is full: read what the program draws until it
    // takes more.
    pollfd room{master_, POLLOUT, 0};
    if (::poll(&room, 1, 0) <= 0) collect(10ms);
  }
}

// The kernel sends SIGWINCH to the foreground group only when the size really changes.
void PtySession::resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

// Closing the master hangs up the terminal. With -1, poll skips the entry, type returns at once
// and the destructor does not close it again.
void PtySession::hang_up() {
  ::close(master_);
  master_ = -1;
}

std::size_t PtySession::unread_input() const {
  int count = 0;
  if (::ioctl(slave_, FIONREAD, &count) != 0) return 0;
  return static_cast<std::size_t>(count);
}

// Output restarts the wait. The limit is checked between rounds, so a call may overrun it by about
// `quiet`.
bool PtySession::await_idle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (collect(quiet)) continue;
    if (await_exit(0ms)) return false;
    // Sleep alone is not enough: the program may not yet have woken for bytes just typed.
    if (unread_input() == 0 && sleeping(pid_)) return true;
  }
  return false;
}

// One poll, then at most 4096 bytes from each source. True means that bytes came; the end of the
// report pipe alone gives false.
bool PtySession::collect(std::chrono::milliseconds limit) {
  pollfd watched[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
  if (::poll(watched, 2, static_cast<int>(limit.count())) <= 0) return false;
  char bytes[4096];
  bool got = false;
  if (watched[0].revents & POLLIN) {
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n > 0) {
      drawn_.append(bytes, static_cast<std::size_t>(n));
      got = true;
    }
  }
  // A closed, empty pipe signals POLLHUP without POLLIN. Reading the end and dropping the
  // descriptor keeps later polls from returning immediately.
  if (watched[1].revents & (POLLIN | POLLHUP)) {
    const ssize_t n = ::read(reports_, bytes, sizeof bytes);
    if (n > 0) {
      said_.append(bytes, static_cast<std::size_t>(n));
      got = true;
    } else {
      ::close(reports_);
      reports_ = -1;
    }
  }
  return got;
}

void PtySession::settle() {
  while (collect(100ms)) {
  }
}

std::optional<std::string> PtySession::await_report(std::string_view prefix,
                                                    std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    // Lines that do not match are consumed too. With "a\nready 1\n" and prefix "ready", said_read_
    // goes from 0 to 2 to 10; an unfinished line waits for its newline.
    for (std::size_t end = 0; (end = said_.find('\n', said_read_)) != std::string::npos;) {
      std::string line = said_.substr(said_read_, end - said_read_);
      said_read_ = end + 1;
      if (line.starts_with(prefix)) return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms) return std::nullopt;
    collect(std::min(left, 50ms));
  }
}

// Zero from poll means no room to write; an error, -1, does not count as full.
bool PtySession::output_full() const {
  pollfd room{slave_, POLLOUT, 0};
  return ::poll(&room, 1, 0) == 0;
}

// Nothing is read here, so what the program draws for each resize piles up. The sizes alternate
// because repeating one would send no signal.
bool PtySession::stall_output(int most_resizes) {
  bool larger = false;
  const auto resize_again = [&] {
    larger = !larger;
    resize(larger ? 100 : 80, larger ? 30 : 25);
    ::usleep(5000);
  };
  for (int i = 0; i < most_resizes && !output_full(); ++i) resize_again();
  if (!output_full()) return false;
  // Once the terminal is full, one more resize gives the program something further to draw.
  resize_again();
  ::usleep(20'000);
  return true;
}

termios PtySession::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

// Returns the raw wait status, not the exit code: exit(3) gives 768 on Linux, to be taken apart
// with WIFEXITED and WEXITSTATUS.
std::optional<int> PtySession::await_exit(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    if (ended_) return status_;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      ended_ = true;
      // What the program wrote just before ending may still lie in the terminal or the pipe.
      settle();
      return status_;
    }
    if (Clock::now() >= until) return std::nullopt;
    collect(10ms);
  }
}

// Unlike await_exit, it never collects, so a full terminal stays full while the program tries to
// end.
std::optional<int> PtySession::await_exit_unread(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!ended_) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      ended_ = true;
      break;
    }
    if (Clock::now() >= until) return std::nullopt;
    ::usleep(1000);
  }
  return status_;
}

bool PtySession::await_stop(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!ended_) {
    int status = 0;
    // A local status keeps a mere stop out of status_; ended_ stays false, and await_exit can
    // still reap the process later.
    const pid_t seen = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (seen == pid_ && WIFSTOPPED(status)) {
      settle();
      return true;
    }
    if (seen == pid_) {
      ended_ = true;
      status_ = status;
      return false;
    }
    if (Clock::now() >= until) return false;
    collect(10ms);
  }
  return false;
}

PtyOptions interactive_shell(PtyOptions options) {
  options.program = "/bin/bash";
  options.args = {"--norc", "--noprofile", "-i"};
  // Added last, so it replaces a PS1 given by the caller.
  options.environment.push_back("PS1=" + std::string(kShellPrompt));
  options.streams_on_terminal = true;
  return options;
}

// All six flags must be off; other modes, such as output processing, are not looked at.
bool is_raw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
         (modes.c_iflag & (IXON | ICRNL)) == 0;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace tavelin::testing
