// Start-up that fails: a companion file missing, with standard output on the
// terminal and redirected to a file. The program itself is started in a
// directory prepared for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

// The message's last line is row 14; the shell's prompt starts below it.
constexpr int kRowBelowMessage = 15;

struct Missing {
  const char* name;
  const char* file;
  bool directory_in_its_place;  // a directory of that name counts as missing
};

// The case's name, for the test's listing.
void PrintTo(const Missing& c, std::ostream* out) {
  *out << c.name;
}

// A directory holding the installed companions but `missing`.
std::string prepare(const TempDir& dir, const Missing& missing) {
  std::string run = dir / "run";
  std::filesystem::create_directory(run);
  for (const char* name : kCompanions) {
    if (std::string_view(name) != missing.file) copy_companions(run, {name});
  }
  if (missing.directory_in_its_place) std::filesystem::create_directory(run + "/" + missing.file);
  return run;
}

class MissingCompanion : public ::testing::TestWithParam<Missing> {};

TEST_P(MissingCompanion, ShowsTheThreeLinesAndEndsWithStatusOne) {
  TempDir dir;
  const std::string run = prepare(dir, GetParam());
  const std::string before = directory_listing(run);
  TavelinSession tavelin(program_in(run, dir));
  EXPECT_TRUE(exited_with(tavelin.await_exit(), 1));
  // Where it was drawn, nothing scrolled; the prompt below the last line.
  EXPECT_TRUE(shows(tavelin.screen(), missing_files_picture()));
  EXPECT_EQ(tavelin.screen().cursor(), (Position{1, kRowBelowMessage}));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_EQ(directory_listing(run), before);
}

INSTANTIATE_TEST_SUITE_P(EachFile, MissingCompanion,
                         ::testing::Values(Missing{"Tav1", "tav1.dat", false},
                                           Missing{"Tav2", "tav2.dat", false},
                                           Missing{"Tav3", "tav3.dat", false},
                                           Missing{"Tav2IsADirectory", "tav2.dat", true}),
                         [](const ::testing::TestParamInfo<Missing>& missing) {
                           return missing.param.name;
                         });

TEST(StartUpFailure, RedirectedOutputHoldsTheTextsRunTogether) {
  TempDir dir;
  const std::string run = prepare(dir, {"Tav3", "tav3.dat", false});
  PtyOptions options = program_in(run, dir);
  options.output_file = dir / "output";
  TavelinSession tavelin(options);
  EXPECT_TRUE(exited_with(tavelin.await_exit(), 1));
  EXPECT_EQ(read_file(dir / "output"),
            "Programa ait dosyalar eksik"
            "Ana dosya TAVELIN.EXE"
            "Yardimci dosyalar TAV1.DAT - TAV2.DAT - TAV3.DAT");
  EXPECT_TRUE(shows(tavelin.screen(), cleared_picture()));
  EXPECT_EQ(tavelin.screen().cursor(), (Position{1, kRowBelowMessage}));
}

}  // namespace
}  // namespace tavelin::e2e
