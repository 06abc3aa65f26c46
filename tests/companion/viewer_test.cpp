// The built viewer, run as a program: on a pseudo-terminal of its own that a
// libvterm screen reads back, or with no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vterm_screen.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Position;
using testing::VtermScreen;

// No wait in these tests is a speed goal: each only keeps a broken viewer
// from hanging the test run.
constexpr auto kPatience = 15s;

// PC colours as the screens use them.
constexpr int kLightRed = 12;
constexpr int kWhite = 15;
constexpr int kCyan = 3;

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// The test's environment for the viewer: an xterm in a UTF-8 locale, as the
// emulator reading it is, whatever the machine running the tests has.
// The test's environment with the terminal and the locale `locale`, and no
// language of the test's own.
std::vector<std::string> viewer_environment(const std::string& locale) {
  std::vector<std::string> out = {"TERM=xterm-256color", "LC_ALL=" + locale};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view own = *entry;
    const bool replaced = own.starts_with("TERM=") || own.starts_with("LC_ALL=") ||
                          own.starts_with("NO_COLOR=") || own.starts_with("LANGUAGE=");
    if (!replaced) out.emplace_back(own);
  }
  return out;
}

std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Exit status of a process that ended normally, -1 for anything else.
int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// The viewer on an 80×25 pseudo-terminal that is its controlling terminal,
// standard input and standard output; standard error goes to a pipe, so
// what reaches the terminal is only what the viewer draws.
class ViewerOnTerminal {
 public:
  explicit ViewerOnTerminal(std::vector<std::string> args, const std::string& locale = "C.UTF-8")
      : screen_(80, 25) {
    args.insert(args.begin(), TAVELIN_VIEWER);
    std::vector<std::string> environment = viewer_environment(locale);
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      ::dup2(errors[1], STDERR_FILENO);
      std::vector<char*> argv = argv_of(args);
      std::vector<char*> envp = argv_of(environment);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(errors[1]);
    errors_ = errors[0];
  }

  ~ViewerOnTerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(errors_);
  }

  // Reads the terminal until `shown` holds or the patience runs out.
  bool read_until(const std::function<bool(const VtermScreen&)>& shown) {
    const auto end = Clock::now() + kPatience;
    while (!shown(screen_)) {
      if (Clock::now() > end || !pump(100ms)) return false;
    }
    return true;
  }

  void type(std::string_view keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The exit status once the viewer ends, reading the terminal meanwhile;
  // -1 if it has not ended within the patience.
  int wait() {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
      if (has_ended()) {
        while (pump(0ms)) {
        }
        return status_;
      }
      pump(50ms);
    }
    return -1;
  }

  // Whether the viewer has ended, without waiting; when it is first seen
  // ended, the time is noted.
  bool has_ended() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = exit_status(status);
      ended_at_ = Clock::now();
    }
    return pid_ <= 0;
  }
  Clock::time_point ended_at() const { return ended_at_; }

  const VtermScreen& screen() const { return screen_; }
  const std::string& received() const { return received_; }
  std::string errors() { return drain(errors_); }

 private:
  // Feeds what the terminal received within `timeout` to the screen; false
  // once the terminal has no writer left.
  bool pump(std::chrono::milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return timeout.count() > 0;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  VtermScreen screen_;
  std::string received_;
  pid_t pid_ = -1;
  int status_ = -1;
  Clock::time_point ended_at_{};
  int master_ = -1;
  int errors_ = -1;
};

bool shows_title(const VtermScreen& screen) {
  return screen.cell({1, 1}).ch == U'╔' && screen.row_text(25).find("TAVELIN") != std::string::npos;
}

TEST(Viewer, ShowsTheScreenUntilAKeyEndsIt) {
  ViewerOnTerminal viewer({TAVELIN_TITLE_IMAGE});
  ASSERT_TRUE(viewer.read_until(shows_title)) << "received: " << viewer.received();
  const VtermScreen& screen = viewer.screen();
  EXPECT_EQ(screen.cell({1, 1}), (testing::ShownCell{U'╔', kWhite, kCyan, false}));
  EXPECT_EQ(screen.cell({8, 3}), (testing::ShownCell{U'█', kLightRed, kCyan, false}));
  EXPECT_NE(screen.row_text(12).find("33 marka"), std::string::npos) << screen.row_text(12);
  EXPECT_EQ(screen.cursor(), (Position{80, 25}));
  viewer.type("\x1b[B");  // Down: an extended key, two codes
  EXPECT_EQ(viewer.wait(), 0);
  EXPECT_EQ(viewer.errors(), "");
}

bool shows_closing(const VtermScreen& screen) {
  return screen.row_text(22).find("Güle güle!") != std::string::npos;
}

// The title and the closing screen each stay five seconds when no key comes:
// not less than four from when the screen was seen, not more than seven from
// the start, however loaded the machine (the start and the reading back only
// take from the first and add to neither).
TEST(Viewer, EndsByItselfWhenNoKeyComes) {
  constexpr auto kAtLeast = 4s;
  constexpr auto kAtMost = 7s;
  const struct {
    const char* name;
    const char* image;
    bool (*shown)(const VtermScreen&);
  } screens[] = {
      {"title", TAVELIN_TITLE_IMAGE, shows_title},
      {"closing", TAVELIN_CLOSING_IMAGE, shows_closing},
  };
  // Side by side, so the test takes five seconds, not ten.
  const auto started = Clock::now();
  std::vector<std::unique_ptr<ViewerOnTerminal>> viewers;
  for (const auto& s : screens)
    viewers.push_back(std::make_unique<ViewerOnTerminal>(std::vector<std::string>{s.image}));
  std::vector<Clock::time_point> seen;
  for (std::size_t i = 0; i < viewers.size(); ++i) {
    ASSERT_TRUE(viewers[i]->read_until(screens[i].shown)) << screens[i].name;
    seen.push_back(Clock::now());
  }
  // Each end noted when it comes, whichever comes first.
  const auto give_up = started + kPatience;
  while (!std::ranges::all_of(viewers, [](auto& viewer) { return viewer->has_ended(); }) &&
         Clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  for (std::size_t i = 0; i < viewers.size(); ++i) {
    SCOPED_TRACE(screens[i].name);
    ASSERT_EQ(viewers[i]->wait(), 0);
    EXPECT_GE(viewers[i]->ended_at() - seen[i], kAtLeast);
    EXPECT_LE(viewers[i]->ended_at() - started, kAtMost);
  }
}

// Bad runs: a message on standard error and a failing status, and not one
// byte sent to the terminal.
struct BadRun {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string message;
  std::string locale = "C.UTF-8";
};

class ViewerRefuses : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tavelin-viewer-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "folder.dat");
    std::ofstream(dir_ / "short.dat", std::ios::binary) << std::string(3999, 'x');
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ViewerRefuses, BadArgumentsAndBadFilesWithoutTouchingTheTerminal) {
  const std::vector<BadRun> runs = {
      {"no argument", {}, 2, "usage: tav2.dat <screen image>"},
      {"two arguments", {TAVELIN_TITLE_IMAGE, TAVELIN_CLOSING_IMAGE}, 2, "usage:"},
      {"missing file",
       {path("missing.dat")},
       1,
       "tav2.dat: " + path("missing.dat") + ": cannot open: No such file or directory"},
      {"directory", {path("folder.dat")}, 1, path("folder.dat") + ": is a directory"},
      {"short file",
       {path("short.dat")},
       1,
       path("short.dat") + ": 3999 bytes; a screen image has exactly 4000"},
      // In the user's language, even where that locale is not installed.
      {"usage, in Turkish", {}, 2, "kullanım: tav2.dat <ekran görüntüsü>", "tr_TR.UTF-8"},
      {"short file, in Turkish",
       {path("short.dat")},
       1,
       path("short.dat") + ": 3999 bayt; bir ekran görüntüsü tam olarak 4000 bayttır",
       "tr_TR.UTF-8"},
      {"a name with a colour sequence",
       {path("red\x1b[31m.dat")},
       1,
       path("red^[[31m.dat") + ": cannot open"},
  };
  for (const BadRun& run : runs) {
    SCOPED_TRACE(run.what);
    ViewerOnTerminal viewer(run.args, run.locale);
    EXPECT_EQ(viewer.wait(), run.status);
    EXPECT_NE(viewer.errors().find(run.message), std::string::npos) << viewer.errors();
    EXPECT_EQ(viewer.errors().find('\x1b'), std::string::npos) << "a raw ESC in the message";
    EXPECT_EQ(viewer.received(), "");
  }
}

TEST(Viewer, WithoutATerminalSaysSoAndFails) {
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // a new session has no controlling terminal
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    std::vector<std::string> args = {TAVELIN_VIEWER, TAVELIN_TITLE_IMAGE};
    std::vector<std::string> environment = viewer_environment("C.UTF-8");
    std::vector<char*> argv = argv_of(args);
    std::vector<char*> envp = argv_of(environment);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(errors[1]);
  const std::string message = drain(errors[0]);
  ::close(errors[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(exit_status(status), 1);
  EXPECT_NE(message.find("tav2.dat: no terminal to show"), std::string::npos) << message;
}

}  // namespace
}  // namespace tavelin
