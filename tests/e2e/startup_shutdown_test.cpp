// Start-up and shutdown as a user meets them: the title screen, the brand
// menu, a model browser, the way back and the way out.
#include <gtest/gtest.h>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

TEST(StartUp, TitleScreenThenTheBrandMenuInItsColours) {
  TempDir home;
  TavelinSession tavelin(installed_command(home));
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
  // The title shows while the companion runs under its temporary name.
  const std::string state = state_directory(home);
  EXPECT_TRUE(file_exists(state + "/b.exe"));
  EXPECT_FALSE(file_exists(state + "/tav2.dat"));

  tavelin.type(keys::kSpace);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  EXPECT_TRUE(file_exists(state + "/tav2.dat"));
  EXPECT_FALSE(file_exists(state + "/b.exe"));
  EXPECT_TRUE(tavelin.running());
}

TEST(Shutdown, EscapeFromABrowserAndFromTheMenuEndsWithTheClosingScreen) {
  TempDir home;
  TavelinSession tavelin(installed_command(home));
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
  EXPECT_TRUE(file_exists(state_directory(home) + "/tav2.dat"));
  EXPECT_FALSE(file_exists(state_directory(home) + "/b.exe"));
}

}  // namespace
}  // namespace tavelin::e2e
