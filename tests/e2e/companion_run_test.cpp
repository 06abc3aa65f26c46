// The companion runs in place, under its own name: any number of instances
// share one directory, a kill at any moment leaves it as it was, a file named
// b.exe plays no part, and a read-only directory shows every screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "process_table.h"
#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

namespace fs = std::filesystem;

// A directory of the test's own holding the three installed companion files.
std::string companion_directory(const TempDir& dir) {
  std::string run = dir / "run";
  fs::create_directory(run);
  copy_companions(run, kCompanions);
  return run;
}

class SideBySide : public ::testing::TestWithParam<int> {};

TEST_P(SideBySide, AllReachTheMenuAndTheDirectoryStaysAsItWas) {
  TempDir dir;
  const std::string run = companion_directory(dir);
  const std::string before = directory_listing(run);
  std::vector<std::unique_ptr<TavelinSession>> sessions;
  sessions.reserve(static_cast<std::size_t>(GetParam()));
  for (int i = 0; i < GetParam(); ++i) {
    sessions.push_back(std::make_unique<TavelinSession>(program_in(run, dir)));
  }
  // Every title first: each viewer's five seconds start once its title has
  // been read, so none can pass unseen while another is being waited for.
  const Picture title(installed_image("tav1.dat"));
  for (auto& session : sessions) ASSERT_TRUE(session->await_picture(title));
  for (auto& session : sessions) {
    session->type(keys::kSpace);
    EXPECT_TRUE(session->await_menu({1, 1}));
  }
  EXPECT_EQ(directory_listing(run), before);
  for (auto& session : sessions) EXPECT_TRUE(shuts_down_from_the_menu(*session));
  EXPECT_EQ(directory_listing(run), before);
}

INSTANTIATE_TEST_SUITE_P(Instances, SideBySide, ::testing::Values(2, 10));

// The words the running process `pid` was started with, as the system
// keeps them.
std::vector<std::string> command_line_of(pid_t pid) {
  const std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> words;
  for (std::size_t at = 0; at < raw.size();) {
    const std::size_t end = raw.find('\0', at);
    words.push_back(raw.substr(at, end - at));
    at = end == std::string::npos ? raw.size() : end + 1;
  }
  return words;
}

// The companion the program runs while `picture` shows: its one child, the
// viewer itself with no shell between, by the name b.exe and with the data
// file as its one argument.
::testing::AssertionResult runs_companion_as(pid_t program, const std::string& run,
                                             const std::vector<std::string>& words) {
  const std::vector<pid_t> children = testing::children_of(program);
  if (children.size() != 1) {
    return ::testing::AssertionFailure() << children.size() << " children, not one";
  }
  const pid_t child = children.front();
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(child) + "/exe");
  if (exe != fs::path(run) / "tav2.dat") {
    return ::testing::AssertionFailure() << "the child runs " << exe << ", not tav2.dat";
  }
  if (const std::vector<std::string> got = command_line_of(child); got != words) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the child's words are:";
    for (const std::string& word : got) failure << " \"" << word << '"';
    return failure;
  }
  return ::testing::AssertionSuccess();
}

TEST(InPlace, TheCompanionRunsAsBExeWithItsDataFile) {
  TempDir dir;
  const std::string run = fs::canonical(companion_directory(dir));
  TavelinSession tavelin(program_in(run, dir));
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
  EXPECT_TRUE(runs_companion_as(tavelin.pty().pid(), run, {"b.exe", "tav1.dat"}));
  tavelin.type(keys::kSpace);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  tavelin.type(keys::kEscape);
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav3.dat"))));
  EXPECT_TRUE(runs_companion_as(tavelin.pty().pid(), run, {"b.exe", "tav3.dat"}));
  tavelin.type(keys::kSpace);
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
}

// A viewer's stand-in that says it runs, then waits for a line in the
// terminal's modes as it finds them.
constexpr std::string_view kWaitingViewer = "#!/bin/sh\nprintf 'VIEWER RUNS'\nread line\n";
constexpr std::string_view kViewerRuns = "VIEWER RUNS";

// Reads what is drawn until `text` has been, at `from` or later; false when
// nothing more comes.
bool await_drawn(PtySession& pty, std::string_view text, std::size_t from = 0) {
  while (pty.drawn().find(text, from) == std::string::npos) {
    if (!pty.collect(kPatience)) return false;
  }
  return true;
}

// The program takes the terminal only after the companion run: the viewer
// meets it as the program was started, nothing sent to it before and its
// modes untouched (no raw mode taken and given back).
TEST(InPlace, TheViewerFindsTheTerminalAsTheProgramWasStarted) {
  TempDir dir;
  const std::string run = dir / "run";
  fs::create_directory(run);
  copy_companions(run, {"tav1.dat", "tav3.dat"});
  std::ofstream(run + "/tav2.dat", std::ios::binary) << kWaitingViewer;
  fs::permissions(run + "/tav2.dat", fs::perms::owner_all);
  TavelinSession tavelin(program_in(run, dir));
  PtySession& pty = tavelin.pty();
  ASSERT_TRUE(await_drawn(pty, kViewerRuns));
  EXPECT_EQ(pty.drawn().substr(0, pty.drawn().find(kViewerRuns)), "");
  EXPECT_TRUE(testing::same_modes(pty.modes(), pty.modes_before()));
  tavelin.type("\r");
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  const std::size_t menu_drawn = pty.drawn().size();
  tavelin.type(keys::kEscape);
  ASSERT_TRUE(await_drawn(pty, kViewerRuns, menu_drawn));  // the closing run
  tavelin.type("\r");
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
}

TEST(InPlace, AKillDuringTheTitleLeavesTheDirectoryForTheNextStart) {
  TempDir dir;
  const std::string run = companion_directory(dir);
  const std::string before = directory_listing(run);
  {
    TavelinSession killed(program_in(run, dir));
    ASSERT_TRUE(killed.await_picture(Picture(installed_image("tav1.dat"))));
    const pid_t program = killed.pty().pid();
    ::kill(program, SIGKILL);
    EXPECT_TRUE(ended_by_signal(killed.await_exit(), SIGKILL));
    ::kill(-program, SIGKILL);  // the viewer it left behind
  }
  EXPECT_EQ(directory_listing(run), before);

  TavelinSession next(program_in(run, dir));
  EXPECT_TRUE(next.pass_title());
  EXPECT_TRUE(shuts_down_from_the_menu(next));
  EXPECT_EQ(directory_listing(run), before);
}

// Something named b.exe in the directory, placed there by the user.
struct Bystander {
  const char* name;
  std::function<void(const std::string& run)> place;
};

void PrintTo(const Bystander& bystander, std::ostream* out) {
  *out << bystander.name;
}

class BExe : public ::testing::TestWithParam<Bystander> {};

TEST_P(BExe, IsNeverRunMovedOrRead) {
  TempDir dir;
  const std::string run = companion_directory(dir);
  GetParam().place(run);
  const std::string before = directory_listing(run);
  TavelinSession tavelin(program_in(run, dir));
  EXPECT_TRUE(tavelin.pass_title());
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  EXPECT_FALSE(file_exists(run + "/ran"));
  EXPECT_EQ(directory_listing(run), before);
}

INSTANTIATE_TEST_SUITE_P(
    Named, BExe,
    ::testing::Values(Bystander{"ExecutableThatLeavesAMarker",
                                [](const std::string& run) {
                                  std::ofstream(run + "/b.exe") << "#!/bin/sh\n: > ran\n";
                                  fs::permissions(run + "/b.exe", fs::perms::owner_all);
                                }},
                      Bystander{"Directory",
                                [](const std::string& run) {
                                  fs::create_directory(run + "/b.exe");
                                  std::ofstream(run + "/b.exe/inside") << "kept";
                                }},
                      Bystander{"LinkToADirectory",
                                [](const std::string& run) {
                                  fs::create_directory(run + "/elsewhere");
                                  fs::create_directory_symlink("elsewhere", run + "/b.exe");
                                }}),
    [](const ::testing::TestParamInfo<Bystander>& bystander) { return bystander.param.name; });

TEST(InPlace, AReadOnlyDirectoryShowsTheTitleTheMenuAndTheClosingScreen) {
  TempDir dir;
  const std::string run = companion_directory(dir);
  constexpr fs::perms kReadOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  constexpr fs::perms kSearchable =
      kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const char* name : {"tav1.dat", "tav3.dat"}) fs::permissions(run + "/" + name, kReadOnly);
  fs::permissions(run + "/tav2.dat", kSearchable);
  fs::permissions(run, kSearchable);
  // The superuser may write there all the same: what counts is that nothing
  // was written.
  const std::string before = directory_listing(run);
  {
    TavelinSession tavelin(program_in(run, dir));
    EXPECT_TRUE(tavelin.pass_title());
    EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
    EXPECT_TRUE(shows(tavelin.screen(), Picture(installed_image("tav3.dat")).scrolled_up(1)));
  }
  EXPECT_EQ(directory_listing(run), before);
  fs::permissions(run, fs::perms::owner_all);  // so that the directory can go
}

}  // namespace
}  // namespace tavelin::e2e
