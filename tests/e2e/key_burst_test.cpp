// Bursts of keys in one write, as a paste, key repeat over a lagging link or
// a busy machine deliver them: every key counts, and the terminal is sent the
// picture the keys lead to, not one picture per key.
#include <gtest/gtest.h>

#include <string>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

// More Downs than the program's key queue holds, a few times over, and far
// more than the terminal's input buffer holds. None is a whole number of
// rounds of the brand menu's 11 rows or a browser's 25, so every burst moves
// the highlight somewhere else and one whose keys were lost shows.
constexpr int kBursts[] = {129, 301, 1010, 100'003};
constexpr bool lands_elsewhere(int rows) {
  for (const int downs : kBursts) {
    if (downs % rows == 0) return false;
  }
  return true;
}
static_assert(lands_elsewhere(11) && lands_elsewhere(25));

// The row a Down from `row` reaches `downs` times over, in a list of `rows`
// that wraps from its last row to its first.
int after_downs(int row, int downs, int rows) {
  return (row - 1 + downs) % rows + 1;
}

TEST(KeyBurst, EveryDownOfABurstCountsInTheBrandMenu) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  int row = 1;
  for (const int downs : kBursts) {
    SCOPED_TRACE(std::to_string(downs) + " Downs");
    tavelin.type(keys::repeated(keys::kDown, downs));
    row = after_downs(row, downs, 11);
    ASSERT_TRUE(tavelin.await_menu({1, row}));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_brand_menu(tavelin.screen(), {1, row}, tavelin.started()));
  }
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

TEST(KeyBurst, EveryDownOfABurstCountsInAModelBrowser) {
  const BrandPlace bmw{1, 4};
  const int listed = models_listed(bmw);
  ASSERT_EQ(listed, 25);
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(keys_to_open(bmw));
  ASSERT_TRUE(tavelin.await_browser(bmw, 1));
  int model = 1;
  for (const int downs : kBursts) {
    SCOPED_TRACE(std::to_string(downs) + " Downs");
    tavelin.type(keys::repeated(keys::kDown, downs));
    model = after_downs(model, downs, listed);
    ASSERT_TRUE(tavelin.await_browser(bmw, model));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_model_browser(tavelin.screen(), bmw, model));
  }
}

// A burst typed before the program could draw a single key of it ends in the
// picture of the last key: the terminal gets far less than a picture a key.
TEST(KeyBurst, AThousandQueuedDownsCostLessThanThreeWholePictures) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
  // The brand menu drawn over the title: nearly every cell changes, though
  // erases and repeats make a cell cost less than a byte on average.
  const std::size_t before_menu = tavelin.pty().drawn().size();
  tavelin.type(keys::kSpace);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  ASSERT_TRUE(tavelin.await_idle());
  const std::size_t whole_picture = tavelin.pty().drawn().size() - before_menu;
  ASSERT_GT(whole_picture, std::size_t{kColumns} * kRows / 2);

  const std::size_t before_burst = tavelin.pty().drawn().size();
  tavelin.type(keys::repeated(keys::kDown, 1000));
  ASSERT_TRUE(tavelin.await_menu({1, after_downs(1, 1000, 11)}));
  ASSERT_TRUE(tavelin.await_idle());
  const std::size_t burst = tavelin.pty().drawn().size() - before_burst;
  EXPECT_LT(burst, 3 * whole_picture) << "a whole picture is " << whole_picture << " bytes";
}

}  // namespace
}  // namespace tavelin::e2e
