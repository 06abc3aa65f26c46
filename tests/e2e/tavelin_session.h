// TAVELIN as a user runs it: the installed program in a pseudo-terminal of
// its own whose output feeds a terminal emulator, with a fresh home for each
// test so that tests can run side by side.
//
//   InstalledTavelin tavelin;
//   ASSERT_TRUE(tavelin.pass_title());
//   tavelin.type(keys::kEnter);
//   EXPECT_TRUE(tavelin.await_browser({1, 1}, 1));
//
// Every wait polls the emulator as the program's output arrives and gives up
// after a time limit, with the screen in the message; the program and all it
// started are killed when the session ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty_session.h"
#include "screen/console.h"
#include "screen_checks.h"

namespace tavelin::e2e {

using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtySession;

// How long the program may take to show what a test waits for.
inline constexpr std::chrono::milliseconds kPatience = 10s;

// The companion files, as installed.
inline constexpr std::initializer_list<const char*> kCompanions = {"tav1.dat", "tav2.dat",
                                                                   "tav3.dat"};

// A new empty directory of the test's own, removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// A file of the installation, by its path below the prefix.
std::string installed(std::string_view relative);
// An installed companion file, by its name.
std::string installed_companion(std::string_view name);
// A screen image of the installation, by its file name.
Cells installed_image(std::string_view name);

// The installed command `tavelin`, started in a home of its own inside
// `home`; the program then runs in `installed_data()`.
PtyOptions installed_command(const TempDir& home);
// The same, with `environment` added to its own and `args` given to it.
PtyOptions installed_command(const TempDir& home, const std::vector<std::string>& environment,
                             std::vector<std::string> args = {});
// The installed directory of the companion files.
std::string installed_data();
// The program itself, without its launcher, started in `directory`.
PtyOptions program_in(const std::string& directory, const TempDir& home);
// Copies the installed companion files `names` into `directory`.
void copy_companions(const std::string& directory, std::initializer_list<const char*> names);

// Everything about a directory that a program could change: each entry,
// however deep, with its type, permission bits, size, contents (as a hash),
// a link's target, and the times of its last change (which a rename and a
// rename back would move). Equal listings: nothing was written there.
std::string directory_listing(const std::string& directory);

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// The keys that open `brand` from the menu's first brand, where the menu
// always starts.
std::string keys_to_open(BrandPlace brand);

// A readable account of a wait status.
std::string describe_status(int status);
// Whether the program has ended with exit status 0, with exit status `code`,
// or by signal `signo`.
::testing::AssertionResult exited_with_zero(const std::optional<int>& status);
::testing::AssertionResult exited_with(const std::optional<int>& status, int code);
::testing::AssertionResult ended_by_signal(const std::optional<int>& status, int signo);
// Whether the terminal has its modes of before the program, and the last
// bytes it was sent restore default colours, autowrap and a visible cursor.
::testing::AssertionResult terminal_given_back(const PtySession& pty);

class TavelinSession {
 public:
  // `charset` and `margins`: the set the emulator speaks and how it wraps,
  // as VtermScreen takes them.
  explicit TavelinSession(const PtyOptions& options, const std::string& charset = "UTF-8",
                          testing::Margins margins = testing::Margins::autowrap_off);

  PtySession& pty() { return pty_; }
  // The emulator, fed with everything the program has drawn so far.
  const VtermScreen& screen();
  // When the session started: the earliest time the clock may show.
  std::time_t started() const { return started_; }

  void type(std::string_view bytes);
  // The emulator's palette entries 0–15 take other values (a user's theme).
  void set_theme(const std::array<Rgb, 16>& theme) { term_.set_theme(theme); }
  // The window changes size: the emulator first, then the terminal.
  void resize(int columns, int rows);

  // Waits until `check(screen)` holds.
  template <typename Check>
  ::testing::AssertionResult await(Check check, std::chrono::milliseconds limit = kPatience);
  ::testing::AssertionResult await_picture(const Picture& picture, Position origin = {});
  ::testing::AssertionResult await_menu(BrandPlace highlight, Position origin = {});
  ::testing::AssertionResult await_browser(BrandPlace brand, int model);
  // The program has acted on every key typed so far and drawn all it will,
  // as shown by `quiet` without output; by default longer than the wait that
  // tells an Escape from the start of a sequence.
  ::testing::AssertionResult await_idle(std::chrono::milliseconds quiet = 60ms);
  // The title screen shows, a key passes it, the brand menu appears.
  ::testing::AssertionResult pass_title();

  bool running() { return !pty_.await_exit(0ms); }
  std::optional<int> await_exit(std::chrono::milliseconds limit = kPatience) {
    return pty_.await_exit(limit);
  }

 private:
  std::time_t started_;  // first: before the program can read the clock
  PtySession pty_;
  VtermScreen term_;
  std::size_t fed_ = 0;  // how much of the output the emulator has been fed
};

template <typename Check>
::testing::AssertionResult TavelinSession::await(Check check, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ::testing::AssertionResult result = check(screen());
    if (result) return result;
    while (!pty_.collect(20ms)) {
      if (const std::optional<int> status = pty_.await_exit(0ms)) {
        if ((result = check(screen()))) return result;
        return result << "\nbut the program has ended (" << describe_status(*status)
                      << "); the screen:\n"
                      << screen_text(screen());
      }
      if (std::chrono::steady_clock::now() >= until) {
        return result << "\nstill so after " << limit.count() << " ms; the screen:\n"
                      << screen_text(screen());
      }
    }
  }
}

// The home a session's program runs in: a base of InstalledTavelin, so that
// it is made before the session starts and removed after it ends.
struct FreshHome {
  TempDir home;
};

// The installed command `tavelin` in a session of its own, started in a
// fresh home (installed_command), with `environment` added to its own and
// `args` given to it.
class InstalledTavelin : private FreshHome, public TavelinSession {
 public:
  InstalledTavelin() : TavelinSession(installed_command(home)) {}
  InstalledTavelin(const std::vector<std::string>& environment, std::vector<std::string> args)
      : TavelinSession(installed_command(home, environment, std::move(args))) {}
};

// Escape in the brand menu, the closing screen, a key to pass it: the
// program ends with status 0.
::testing::AssertionResult shuts_down_from_the_menu(TavelinSession& tavelin);

}  // namespace tavelin::e2e
