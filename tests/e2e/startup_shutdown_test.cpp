// Start-up and shutdown as a user meets them: the title screen, the brand
// menu, a model browser, the way back and the way out.
#include <gtest/gtest.h>

#include <filesystem>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

TEST(StartUp, TitleScreenThenTheBrandMenuInItsColours) {
  const std::string before = directory_listing(installed_data());
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
  // The companion runs where it was installed, under its own name.
  EXPECT_EQ(directory_listing(installed_data()), before);

  tavelin.type(keys::kSpace);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  EXPECT_EQ(directory_listing(installed_data()), before);
  EXPECT_TRUE(tavelin.running());
}

TEST(Shutdown, EscapeFromABrowserAndFromTheMenuEndsWithTheClosingScreen) {
  const std::string before = directory_listing(installed_data());
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(keys::kEnter);
  ASSERT_TRUE(tavelin.await_browser({1, 1}, 1));
  tavelin.type(keys::kEscape);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  // Escape acts from any place in the menu: here the last brand.
  tavelin.type(std::string(keys::kUp) + std::string(keys::kRight) + std::string(keys::kRight));
  ASSERT_TRUE(tavelin.await_menu({3, 11}));
  tavelin.type(keys::kEscape);

  const Picture closing(installed_image("tav3.dat"));
  ASSERT_TRUE(tavelin.await_picture(closing));
  tavelin.type(keys::kSpace);
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
  // The last screen stays, moved up by the line feed that gives the shell's
  // prompt the bottom row.
  EXPECT_TRUE(shows(tavelin.screen(), closing.scrolled_up(1))) << "the last screen stays";
  EXPECT_TRUE(prompt_line_at(tavelin.screen(), kRows));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_EQ(directory_listing(installed_data()), before);
}

TEST(Installed, TheCommandWritesNothingAnywhere) {
  // The launcher needs no directory of the user's: the home stays empty.
  TempDir home;
  TavelinSession tavelin(installed_command(home));
  ASSERT_TRUE(tavelin.pass_title());
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  EXPECT_TRUE(std::filesystem::is_empty(home / "home"));
}

// The installed command needs nothing from PATH, however it is called.
TEST(Installed, TheCommandRunsWhateverPathHolds) {
  const struct {
    const char* name;
    std::string path;  // PATH=…, or a bare PATH to unset it
    bool through_a_link;
  } cases[] = {
      {"PATH empty", "PATH=", false},
      {"PATH unset", "PATH", false},
      {"PATH of nothing useful", "PATH=/nonexistent", false},
      {"PATH empty, called through a link", "PATH=", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    PtyOptions options = installed_command(home);
    options.environment.push_back(c.path);
    if (c.through_a_link) {
      std::filesystem::create_symlink(options.program, home / "tavelin");
      options.program = home / "tavelin";
    }
    TavelinSession tavelin(options);
    ASSERT_TRUE(tavelin.pass_title());
    EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  }
}

}  // namespace
}  // namespace tavelin::e2e
