#include "probe_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#ifndef TAVELIN_PROBE
#error "TAVELIN_PROBE must name the terminal probe program"
#endif

namespace tavelin::testing {
namespace {

using Clock = std::chrono::steady_clock;

// In the child between fork and exec: only plain system calls.
[[noreturn]] void become_probe(const ProbeOptions& options, int slave, int report_fd,
                               char* const* argv) {
  ::setsid();
  if (options.with_terminal) ::ioctl(slave, TIOCSCTTY, 0);
  const int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, STDIN_FILENO);
  ::dup2(report_fd, STDOUT_FILENO);
  ::dup2(report_fd, STDERR_FILENO);
  ::close_range(3, ~0U, 0);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
    ::signal(signo, SIG_DFL);
  }
  if (options.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execv(argv[0], argv);
  ::_exit(127);
}

}  // namespace

ProbeSession::ProbeSession(ProbeOptions options) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave_, &before_);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> words{TAVELIN_PROBE};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) become_probe(options, slave_, pipe_fds[1], argv.data());
  ::close(pipe_fds[1]);
  reports_ = pipe_fds[0];
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The test keeps its own hold on the terminal, so the probe's output stays
  // readable after the probe has gone.
}

ProbeSession::~ProbeSession() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, reports_}) {
    if (fd >= 0) ::close(fd);
  }
}

void ProbeSession::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ProbeSession::resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void ProbeSession::hang_up() {
  ::close(master_);
  master_ = -1;
}

bool ProbeSession::collect(std::chrono::milliseconds limit) {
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

void ProbeSession::settle() {
  while (collect(100ms)) {
  }
}

std::optional<std::string> ProbeSession::await_report(std::string_view prefix,
                                                      std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    for (std::size_t end; (end = said_.find('\n', said_read_)) != std::string::npos;) {
      std::string line = said_.substr(said_read_, end - said_read_);
      said_read_ = end + 1;
      if (line.starts_with(prefix)) return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms) return std::nullopt;
    collect(std::min(left, 50ms));
  }
}

termios ProbeSession::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

std::optional<int> ProbeSession::await_exit(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      settle();
      return status;
    }
    if (Clock::now() >= until) return std::nullopt;
    collect(10ms);
  }
}

bool ProbeSession::await_stop(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t seen = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (seen == pid_ && WIFSTOPPED(status)) {
      settle();
      return true;
    }
    if (seen == pid_) {
      ended_ = true;
      return false;
    }
    if (Clock::now() >= until) return false;
    collect(10ms);
  }
}

bool is_raw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
         (modes.c_iflag & (IXON | ICRNL)) == 0;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace tavelin::testing
