// Start-up checks, the companion runs, shutdown, and the control loop.
#include "control/program.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "control_fixture.h"
#include "screen/ending.h"
#include "screen_text.h"
#include "system/posix_services.h"

namespace tavelin {
namespace {

using testing::ScreenTest;
using testing::ScriptEnded;
using testing::text_from;

// The viewer runs in place, as b.exe by its argv[0], on the data file.
const std::string kStartRun = "./tav2.dat [b.exe] [tav1.dat]";
const std::string kExitRun = "./tav2.dat [b.exe] [tav3.dat]";

bool blank_in_grey_on_black_except(const Console& c, int row_a, int row_b, int row_c) {
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const Cell& cell = c.at(x, y);
      if (cell.attr != 0x07) return false;
      if (y != row_a && y != row_b && y != row_c && cell.code != ' ') return false;
    }
  }
  return true;
}

class Startup : public ScreenTest {};

TEST_F(Startup, FloppyDrivesAreRefused) {
  for (int drive : {0, 1}) {
    SCOPED_TRACE(drive);
    Reset();
    os.drive = drive;
    EXPECT_EQ(tavelin_main(), 1);
    EXPECT_EQ(text_from(c(), 10, 10, 43), "Programi Harddiskinize Yuklemeliniz Gerekli");
    EXPECT_EQ(text_from(c(), 10, 11, 44), "Disket Uzerindeki Programi Calistiramazsiniz");
    EXPECT_TRUE(blank_in_grey_on_black_except(c(), 10, 11, 11));
    EXPECT_EQ(os.calls, std::vector<std::string>{"getdisk"});  // no search, no program run
  }
}

TEST_F(Startup, AnyMissingCompanionStopsTheStart) {
  for (const char* missing : {"tav1.dat", "tav2.dat", "tav3.dat"}) {
    SCOPED_TRACE(missing);
    Reset();
    os.files.erase(missing);
    EXPECT_EQ(tavelin_main(), 1);
    EXPECT_EQ(text_from(c(), 10, 10, 27), "Programa ait dosyalar eksik");
    EXPECT_EQ(text_from(c(), 10, 12, 21), "Ana dosya TAVELIN.EXE");
    EXPECT_EQ(text_from(c(), 10, 14, 48), "Yardimci dosyalar TAV1.DAT - TAV2.DAT - TAV3.DAT");
    EXPECT_TRUE(blank_in_grey_on_black_except(c(), 10, 12, 14));
    EXPECT_TRUE(os.programs_run().empty());
    EXPECT_EQ(os.calls.back(), std::string("findfirst ") + missing);  // searched in order
    EXPECT_EQ(beeps(), 0);
  }
}

TEST_F(Startup, RedirectedOutputGetsTheTextsRunTogether) {
  os.files.erase("tav2.dat");
  os.stdout_is_console = false;
  EXPECT_EQ(tavelin_main(), 1);
  EXPECT_EQ(os.redirected,
            "Programa ait dosyalar eksikAna dosya TAVELIN.EXE"
            "Yardimci dosyalar TAV1.DAT - TAV2.DAT - TAV3.DAT");
  EXPECT_TRUE(blank_in_grey_on_black_except(c(), 0, 0, 0));

  Reset();
  os.drive = 0;
  os.stdout_is_console = false;
  EXPECT_EQ(tavelin_main(), 1);
  EXPECT_EQ(os.redirected,
            "Programi Harddiskinize Yuklemeliniz GerekliDisket Uzerindeki Programi "
            "Calistiramazsiniz");
}

TEST_F(Startup, CompanionRunsAtStartAndAtExit) {
  dev.keys({0, 80, 13, 0, 80, 27, 27});  // open a brand, leave it, leave the menu
  EXPECT_EQ(tavelin_main(), 0);
  // One run each (that termination requests wait for the whole of a run is
  // the terminal's to keep: tests/terminal).
  const std::vector<std::string> want = {kStartRun, kExitRun};
  EXPECT_EQ(os.programs_run(), want);
  // Shutdown cleared the screen in grey on black before the closing run.
  EXPECT_TRUE(blank_in_grey_on_black_except(c(), 0, 0, 0));
  EXPECT_EQ(c().wherex(), 1);
  EXPECT_EQ(c().wherey(), 1);
}

TEST_F(Startup, AFailingCompanionChangesNothing) {
  for (int result : {-1, 127 << 8, SIGSEGV}) {  // not started, failed, crashed
    SCOPED_TRACE(result);
    Reset();
    os.program_result = result;
    dev.keys({0, 77});
    EXPECT_THROW(tavelin_main(), ScriptEnded);  // still in the brand menu
    EXPECT_EQ(os.programs_run(), std::vector<std::string>{kStartRun});
    EXPECT_EQ(text_from(c(), 36, 5, 13), "JAGUAR.......");
    EXPECT_EQ(c().at(36, 5).attr, attribute(12, 15));
  }
}

// The break key in the menu's clock poll ends the program at once: the
// ending goes up to the caller, the shutdown does not run, and the menu
// stays as it stood.
TEST_F(Startup, TheBreakKeyEndsAtOnceWithoutTheClosingRun) {
  dev.keys({0, 77, 3});  // Right, then Ctrl-C
  int signo = 0;
  try {
    tavelin_main();
  } catch (const Ending& ending) {
    signo = ending.signal();
  }
  EXPECT_EQ(signo, SIGINT);
  EXPECT_EQ(os.programs_run(), std::vector<std::string>{kStartRun});
  EXPECT_EQ(text_from(c(), 36, 5, 13), "JAGUAR.......");
  EXPECT_EQ(c().at(36, 5).attr, attribute(12, 15));
}

// Keys for many trips between the menu and a browser, generated rather than
// scripted so the test itself holds no growing state.
class RoundTrips : public testing::ScriptedDevices {
 public:
  explicit RoundTrips(long trips) : trips_(trips) {}
  int read_key() override {
    if (step_ == 2 * kWarmUp) heap_after_warm_up = heap_in_use();
    if (step_ >= 2 * trips_) return step_++ == 2 * trips_ ? 27 : throw ScriptEnded{};
    return (step_++ % 2 == 0) ? 13 : 27;
  }
  bool key_waiting() override { return true; }
  int peek_key() override { return step_ % 2 == 0 ? 13 : 27; }
  static std::size_t heap_in_use() { return mallinfo2().uordblks; }

  static constexpr long kWarmUp = 100;
  std::size_t heap_after_warm_up = 0;

 private:
  long step_ = 0;
  long trips_;
};

TEST_F(Startup, HundredThousandRoundTripsUseNoMoreMemory) {
  RoundTrips trips(100'000);
  set_devices(&trips);
  EXPECT_EQ(tavelin_main(), 0);
  EXPECT_EQ(RoundTrips::heap_in_use(), trips.heap_after_warm_up);
  EXPECT_EQ(os.programs_run().size(), 2u);
}

TEST(PosixServices, OnlyOrdinaryFilesCountAsFound) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tavelin-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "tav2.dat");
  std::ofstream(dir / "tav1.dat") << "x";
  ASSERT_EQ(mkfifo((dir / "tav3.dat").c_str(), 0600), 0);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_TRUE(ordinary_file_exists("tav1.dat"));
  EXPECT_FALSE(ordinary_file_exists("tav2.dat"));  // a directory
  EXPECT_FALSE(ordinary_file_exists("tav3.dat"));  // a named pipe
  EXPECT_FALSE(ordinary_file_exists("b.exe"));
  EXPECT_EQ(current_drive(), 2);  // a temporary directory is no floppy disk
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavelin
