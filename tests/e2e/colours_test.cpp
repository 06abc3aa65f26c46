// The colours a user sees, read back as light from an emulator whose theme
// is far from the PC's: the PC's own values with direct colour, their
// nearest fixed entries with 256 colours, the theme's with --colours=terminal,
// none with NO_COLOR; on the title, the brand menu, a model browser and the
// closing screen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

using testing::kDefaultColour;

// What PC colour n (text or background) must look like; nothing: every
// cell in the terminal's default colours.
using Light = std::function<std::optional<Rgb>(int)>;

struct Row {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> args;
  Light light;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

std::optional<Rgb> exact(int pc) {
  return testing::kPcRgb[static_cast<std::size_t>(pc)];
}
std::optional<Rgb> nearest_entry(int pc) {
  return testing::standard_entry_rgb(testing::kPcNearestEntry[static_cast<std::size_t>(pc)]);
}
std::optional<Rgb> theme(int pc) {
  // The theme is by ANSI number: red in bit 0, the PC has blue there.
  const int ansi = (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
  return testing::kOtherTheme[static_cast<std::size_t>(ansi)];
}
std::optional<Rgb> none(int) {
  return std::nullopt;
}

// Every cell's text and background look as `light` says.
::testing::AssertionResult colours_seen(const VtermScreen& term, const Light& light) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Position at{column, row};
      const testing::ShownCell cell = term.cell(at);
      if (!light(0)) {
        if (cell.text == kDefaultColour && cell.background == kDefaultColour) continue;
        return ::testing::AssertionFailure() << at << " shows colours: " << cell;
      }
      if (cell.text < 0 || cell.background < 0) {
        return ::testing::AssertionFailure() << at << " is not in PC colours: " << cell;
      }
      if (term.text_rgb(at) != *light(cell.text) ||
          term.background_rgb(at) != *light(cell.background)) {
        const Rgb t = term.text_rgb(at);
        const Rgb b = term.background_rgb(at);
        return ::testing::AssertionFailure()
               << at << " " << cell << " looks " << int{t.red} << "," << int{t.green} << ","
               << int{t.blue} << " on " << int{b.red} << "," << int{b.green} << "," << int{b.blue};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The picture's characters, whatever their colours.
::testing::AssertionResult characters_of(const VtermScreen& term, const Cells& cells) {
  const std::vector<testing::ShownCell> want = testing::shown_cells([&] {
    Console c;
    c.load(cells);
    return c;
  }());
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto i = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
      if (term.cell({column, row}).ch != want[i].ch) {
        return ::testing::AssertionFailure() << "not yet at " << Position{column, row};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

const Row kRows_[] = {
    {"NearestEntriesOf256", {"TERM=xterm-256color", "COLORTERM"}, {}, nearest_entry},
    {"ExactByColorterm", {"TERM=xterm-256color", "COLORTERM=truecolor"}, {}, exact},
    // An entry of the RGB flag whose setaf sends 38;2;r;g;b (libvterm takes
    // xterm-direct's 38:2::r:g:b, with its empty colour space, for other
    // values; the terminal database's test checks those bytes).
    {"ExactByTheEntry", {"TERM=konsole-direct", "COLORTERM"}, {}, exact},
    {"TheTerminalsOwn", {"TERM=xterm-256color", "COLORTERM=24bit"}, {"--colours=terminal"}, theme},
    {"NoColourOverAll",
     {"TERM=xterm-direct", "COLORTERM=truecolor", "NO_COLOR=1"},
     {"--colours=pc"},
     none},
};

class Colours : public ::testing::TestWithParam<Row> {};

TEST_P(Colours, EveryScreenLooksAsChosenWhateverTheTheme) {
  const Row& row = GetParam();
  InstalledTavelin tavelin(row.environment, row.args);
  tavelin.set_theme(testing::kOtherTheme);
  const bool coloured = row.light(0).has_value();
  const Cells title = installed_image("tav1.dat");
  const Cells closing = installed_image("tav3.dat");
  const auto await_image = [&](const Cells& cells) {
    return coloured
               ? tavelin.await_picture(Picture(cells))
               : tavelin.await([&](const VtermScreen& term) { return characters_of(term, cells); });
  };

  ASSERT_TRUE(await_image(title));
  EXPECT_TRUE(colours_seen(tavelin.screen(), row.light)) << "(the title)";
  tavelin.type(keys::kSpace);
  if (coloured) {
    ASSERT_TRUE(tavelin.await_menu({1, 1}));
  } else {
    ASSERT_TRUE(tavelin.await_idle());
  }
  EXPECT_TRUE(colours_seen(tavelin.screen(), row.light)) << "(the brand menu)";
  tavelin.type(keys::kEnter);
  if (coloured) {
    ASSERT_TRUE(tavelin.await_browser({1, 1}, 1));
  } else {
    ASSERT_TRUE(tavelin.await_idle());
  }
  EXPECT_TRUE(colours_seen(tavelin.screen(), row.light)) << "(the model browser)";
  tavelin.type(std::string(keys::kEscape) + std::string(keys::kEscape));
  ASSERT_TRUE(await_image(closing));
  EXPECT_TRUE(colours_seen(tavelin.screen(), row.light)) << "(the closing screen)";
  tavelin.type(keys::kSpace);
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
}

INSTANTIATE_TEST_SUITE_P(Rows, Colours, ::testing::ValuesIn(kRows_),
                         [](const ::testing::TestParamInfo<Row>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tavelin::e2e
