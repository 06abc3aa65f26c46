// Started under tight resource limits: what the limits allow works, what
// they do not is said in one line, and the terminal is always handed back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

// The program itself run by prlimit with `limit` (prlimit's own option).
PtyOptions under_limit(PtyOptions options, const std::string& limit) {
  options.args.insert(options.args.begin(), {limit, "--", options.program});
  options.program = "/usr/bin/prlimit";
  return options;
}

// The program, its streams on a pipe the test reads: a refusal's line is
// all it says, and the terminal shows whether anything reached it.
PtyOptions refused_under(const TempDir& home, const std::string& limit,
                         const std::string& locale = "C.UTF-8") {
  PtyOptions options = under_limit(program_in(installed_data(), home), limit);
  options.streams_on_terminal = false;
  options.environment.push_back("LC_ALL=" + locale);
  return options;
}

// Whether the program ended as a refused start does: status 1, `line` and
// nothing else said, nothing sent to the terminal, its modes as they were.
::testing::AssertionResult refused_with(TavelinSession& tavelin, const std::string& line) {
  if (auto status = exited_with(tavelin.await_exit(), 1); !status) {
    return status << "; it said: " << tavelin.pty().said();
  }
  tavelin.pty().settle();
  if (tavelin.pty().said() != line + "\n") {
    return ::testing::AssertionFailure() << "it said: " << tavelin.pty().said();
  }
  if (!tavelin.pty().drawn().empty()) {
    return ::testing::AssertionFailure() << "the terminal got: " << tavelin.pty().drawn();
  }
  if (!testing::same_modes(tavelin.pty().modes(), tavelin.pty().modes_before())) {
    return ::testing::AssertionFailure() << "the terminal's modes changed";
  }
  return ::testing::AssertionSuccess();
}

// A stack limit below what reading the terminal database takes: one line,
// before the terminal is touched, in the user's language where the stack
// is enough for the messages' machinery, else in English.
TEST(StackLimit, TooSmallAHardLimitIsSaidInOneLine) {
  const struct {
    const char* limit;
    const char* locale;
    const char* line;
  } cases[] = {
      {"--stack=98304", "C.UTF-8",
       "tavelin: the stack size limit is 96 kB and 256 kB are needed: raise it with ulimit -s 256"},
      {"--stack=98304", "tr_TR.UTF-8",
       "tavelin: yığın boyutu sınırı 96 kB, ancak 256 kB gerekli; ulimit -s 256 ile yükseltin"},
      {"--stack=32768", "tr_TR.UTF-8",
       "tavelin: the stack size limit is 32 kB and 256 kB are needed: raise it with ulimit -s 256"},
      {"--stack=98304:262143", "C.UTF-8",
       "tavelin: the stack size limit is 255 kB and 256 kB are needed: raise it with ulimit -s "
       "256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limit << " in " << c.locale);
    TempDir home;
    TavelinSession tavelin(refused_under(home, c.limit, c.locale));
    EXPECT_TRUE(refused_with(tavelin, c.line));
  }
}

// A small soft limit under a hard one that allows more is raised: the
// program, its title and its closing screen run as ever.
TEST(StackLimit, ASmallSoftLimitIsRaisedWithinTheHardOne) {
  TempDir home;
  TavelinSession tavelin(
      under_limit(program_in(installed_data(), home), "--stack=65536:unlimited"));
  ASSERT_TRUE(tavelin.pass_title());
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

// How the program ended under an address-space limit.
struct UnderLimit {
  std::optional<int> status;  // nothing: it started, and was ended by the test
  std::string said;
  bool drew = false;
  bool given_back = false;        // with its modes and the restore as the last bytes
  bool ended_by_sigterm = false;  // started, and then ended by the test
};

constexpr int kLoaderFailed = 127;  // the dynamic loader's status, before the program

// `settled`: how long a program that has not ended by then counts as started.
UnderLimit run_under_address_space(int kb, std::chrono::milliseconds settled = 2s) {
  TempDir home;
  TavelinSession tavelin(refused_under(home, "--as=" + std::to_string(kb * 1024), "tr_TR.UTF-8"));
  UnderLimit run;
  // A refusal is at once; a program that started stays.
  run.status = tavelin.await_exit(settled);
  if (!run.status) {
    if (tavelin.pty().drawn().empty()) tavelin.pty().collect(kPatience);
    // The whole job: the program waits for a companion on the screen.
    ::kill(-tavelin.pty().pid(), SIGTERM);
    run.ended_by_sigterm = ended_by_signal(tavelin.await_exit(), SIGTERM);
  }
  tavelin.pty().settle();
  run.said = tavelin.pty().said();
  run.drew = !tavelin.pty().drawn().empty();
  run.given_back = terminal_given_back(tavelin.pty());
  return run;
}

// AddressSanitizer reserves terabytes of address space for its shadow and
// brings its own allocator: no address-space limit or allocation shim
// means under it what it means to the program as shipped.
#ifdef TAVELIN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr const char* kSanitizedWhy = "the sanitizers own the address space and malloc";

bool loader_failed(const UnderLimit& run) {
  return run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == kLoaderFailed;
}

// Address-space limits from just where the C library fails to load up to
// where the program starts, a step at a time: each ends as the loader's
// failure (before the program), as the program's one line with status 1
// and the terminal untouched or handed back, or as a start; none by a
// signal, none without a word.
TEST(AddressSpaceLimit, EveryLimitTooTightIsSaidInOneLine) {
  if (kSanitized) GTEST_SKIP() << kSanitizedWhy;
  constexpr int kStepKb = 16;
  // The lowest limit the loader gets through, by halving: it needs a few
  // megabytes, whatever the machine's libraries. Only the loader's status
  // counts here, so a program still running a moment later has started.
  constexpr auto kMoment = 300ms;
  int low = 1024;
  int high = 64 * 1024;
  ASSERT_TRUE(loader_failed(run_under_address_space(low, kMoment)));
  ASSERT_FALSE(loader_failed(run_under_address_space(high, kMoment)));
  while (high - low > kStepKb) {
    const int middle = (low + high) / 2;
    (loader_failed(run_under_address_space(middle, kMoment)) ? low : high) = middle;
  }
  int refusals = 0;
  bool started = false;
  for (int kb = low; kb <= 64 * 1024 && !started; kb += kStepKb) {
    SCOPED_TRACE(::testing::Message() << kb << " kB");
    const UnderLimit run = run_under_address_space(kb);
    if (loader_failed(run)) continue;
    started = !run.status;
    if (started) {
      EXPECT_TRUE(run.drew && run.ended_by_sigterm && run.given_back) << "started";
      continue;
    }
    ++refusals;
    EXPECT_TRUE(exited_with(run.status, 1)) << "it said: " << run.said;
    EXPECT_TRUE(run.said == "tavelin: not enough memory\n" ||
                run.said == "tavelin: yeterli bellek yok\n")
        << run.said;
    EXPECT_TRUE(!run.drew || run.given_back) << "the terminal was taken and not given back";
  }
  EXPECT_TRUE(started);
  EXPECT_GT(refusals, 0) << "no limit between the loader's failure and a start";
}

// Memory runs out once the terminal has been taken (the program's next
// request fails, as under a full address space): the terminal is handed
// back and the one line said, in the user's language, with status 1.
TEST(OutOfMemory, AfterTheTerminalIsTakenHandsItBackAndSaysSo) {
  if (kSanitized) GTEST_SKIP() << kSanitizedWhy;
  TempDir home;
  PtyOptions options = refused_under(home, "--core=0", "tr_TR.UTF-8");
  options.environment.insert(
      options.environment.end(),
      {"LD_PRELOAD=" TAVELIN_FAILING_ALLOCATION_SHIM, "TAVELIN_FAILING_PROGRAM=tavelin"});
  TavelinSession tavelin(options);
  EXPECT_TRUE(exited_with(tavelin.await_exit(), 1));
  tavelin.pty().settle();
  EXPECT_EQ(tavelin.pty().said(), "tavelin: yeterli bellek yok\n");
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

// A CPU limit's soft value has passed: SIGXCPU comes, the last warning
// before the kernel's kill at the hard value. Even ignored at start (as a
// caller may leave it), it ends the program by itself with the terminal
// given back, before that kill.
TEST(CpuLimit, SigxcpuEvenIgnoredAtStartHandsTheTerminalBack) {
  TempDir home;
  PtyOptions options = under_limit(program_in(installed_data(), home), "--cpu=1:4");
  options.ignored_signals = {SIGXCPU};
  TavelinSession tavelin(options);
  ASSERT_TRUE(tavelin.pass_title());
  // Work enough to spend a second of processor time: every resize repaints
  // the whole screen. (Typed keys would do too, but those typed after the
  // hand-back would be echoed after its last bytes.)
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  std::optional<int> status;
  for (int i = 0; !(status = tavelin.await_exit(0ms)); ++i) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the program used no second";
    tavelin.resize(i % 2 == 0 ? 100 : 80, i % 2 == 0 ? 30 : 25);
    tavelin.pty().collect(1ms);
  }
  EXPECT_TRUE(ended_by_signal(status, SIGXCPU));
  tavelin.pty().settle();
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

}  // namespace
}  // namespace tavelin::e2e
