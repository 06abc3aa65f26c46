// A companion display program that cannot do its work: start-up goes on to
// the brand menu all the same, the shutdown ends with status 0 on the cleared
// screen with no error text, and the directory is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

namespace fs = std::filesystem;

struct Fault {
  const char* name;
  std::string companion;  // the bytes of tav2.dat; empty: the installed viewer
  fs::perms mode;
};

// The case's name, for the test's listing.
void PrintTo(const Fault& c, std::ostream* out) {
  *out << c.name;
}

// The directory the program starts in: the installed screens beside a
// faulty tav2.dat.
std::string prepare(const TempDir& dir, const Fault& fault) {
  std::string run = dir / "run";
  fs::create_directory(run);
  copy_companions(run, {"tav1.dat", "tav3.dat"});
  const std::string companion = run + "/tav2.dat";
  if (fault.companion.empty()) {
    copy_companions(run, {"tav2.dat"});
  } else {
    std::ofstream(companion, std::ios::binary) << fault.companion;
  }
  fs::permissions(companion, fault.mode);
  return run;
}

class FaultyCompanion : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultyCompanion, StartUpAndShutdownGoOn) {
  TempDir dir;
  const std::string run = prepare(dir, GetParam());
  const std::string before = directory_listing(run);
  TavelinSession tavelin(program_in(run, dir));
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  EXPECT_EQ(directory_listing(run), before);

  tavelin.type(keys::kEscape);
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
  // The cleared screen, moved up by the line the shell's prompt goes on.
  EXPECT_TRUE(shows(tavelin.screen(), cleared_picture().scrolled_up(1)));
  EXPECT_TRUE(prompt_line_at(tavelin.screen(), kRows));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_EQ(directory_listing(run), before);
}

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
constexpr fs::perms kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// The start of an ELF header and nothing more: no system can run it.
std::string truncated_elf() {
  return std::string(
             "\x7f"
             "ELF\x02\x01\x01",
             7) +
         std::string(9, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyCompanion,
    ::testing::Values(Fault{"NotExecutable", "", kReadable},
                      Fault{"CrashesWithSigsegv", "#!/bin/sh\nkill -SEGV $$\n", kExecutable},
                      Fault{"EndsByHangUp", "#!/bin/sh\nkill -HUP $$\n", kExecutable},
                      Fault{"BadInterpreter", "#!/nonexistent/tavelin-interpreter\n", kExecutable},
                      Fault{"NotAnExecutableFormat", truncated_elf(), kExecutable},
                      // A shell would run it as a script and complain.
                      Fault{"PlainTextWithoutInterpreter", "no such command here\n", kExecutable}),
    [](const ::testing::TestParamInfo<Fault>& fault) { return fault.param.name; });

}  // namespace
}  // namespace tavelin::e2e
