#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace tavelin::bench {
namespace {

// What is kept of the drawing while waiting for texts: plenty for a screen.
constexpr std::size_t kDrawnLimit = 1 << 20;

// In the child between fork and exec: only plain system calls.
[[noreturn]] void become_program(int slave, const char* directory, const char* program) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
  ::close_range(3, ~0U, 0);
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) {
    ::signal(signo, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(directory) != 0) ::_exit(126);
  ::execl(program, program, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& program,
                       const std::filesystem::path& directory) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  const std::string program_text = program.string();
  const std::string directory_text = directory.string();
  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ == 0) become_program(slave_, directory_text.c_str(), program_text.c_str());
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The bench keeps its own hold on the terminal, so that the program's end
  // is no hang-up and its last output stays readable.
}

PtyProgram::~PtyProgram() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PtyProgram::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot type on the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyProgram::read_some(std::chrono::milliseconds limit) {
  pollfd watched{master_, POLLIN, 0};
  if (::poll(&watched, 1, static_cast<int>(limit.count())) <= 0) return;
  char bytes[4096];
  const ssize_t n = ::read(master_, bytes, sizeof bytes);
  if (n > 0) drawn_.append(bytes, static_cast<std::size_t>(n));
  if (drawn_.size() > kDrawnLimit) drawn_.erase(0, drawn_.size() - kDrawnLimit / 2);
}

bool PtyProgram::all_drawn(std::initializer_list<std::string_view> texts) const {
  return std::all_of(texts.begin(), texts.end(),
                     [&](std::string_view text) { return drawn_.find(text) != drawn_.npos; });
}

bool PtyProgram::await_drawn(std::initializer_list<std::string_view> texts,
                             std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!all_drawn(texts)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    read_some(left);
  }
  return true;
}

void PtyProgram::drain(std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  for (auto left = span; left.count() > 0;
       left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now())) {
    read_some(left);
    drawn_.clear();
  }
}

std::optional<int> PtyProgram::await_exit(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      return status;
    }
    if (Clock::now() >= until) return std::nullopt;
    read_some(std::chrono::milliseconds(10));
  }
}

}  // namespace tavelin::bench
