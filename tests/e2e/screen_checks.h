// What the program's screens must look like on a terminal, built from the
// layouts of the screens and the catalogue's own names and data sheets, and
// the checks that compare a terminal emulator's cells with them.
//
// Cells are compared as a user sees them: character, background and style
// always, the text colour wherever the character is not a blank.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "vterm_screen.h"

namespace tavelin::e2e {

using testing::Position;
using testing::ShownCell;
using testing::VtermScreen;

// A colour pair as `renk` takes it: background (of which the terminal shows
// the low three bits), then text colour.
struct Pair {
  int background;
  int text;
};

// A brand's place in the brand menu: brand column 1–3, row 1–11.
struct BrandPlace {
  int column;
  int row;
  friend bool operator==(const BrandPlace&, const BrandPlace&) = default;
};

// The catalogue's texts (UTF-8), filled on first use.
std::string_view brand_name(BrandPlace brand);
std::string_view model_name(BrandPlace brand, int model);
int models_listed(BrandPlace brand);

// The 80×25 screen as the program should show it. A cell left open is not
// judged by `shows` (the running clock, the date); its own check does that.
class Picture {
 public:
  explicit Picture(Pair cleared);
  explicit Picture(const Cells& cells);
  // Writes `text` from (column, row) on, one character per cell, stopping at
  // the right edge.
  void write(int column, int row, std::string_view text, Pair pair);
  void leave_open(int column, int row, int count);
  const std::optional<ShownCell>& at(int column, int row) const;
  // The picture as the terminal shows it once its rows have moved up by
  // `lines`, as a line feed on the last row does: the top rows gone, blank
  // rows in the terminal's default colours at the bottom.
  Picture scrolled_up(int lines) const;

 private:
  std::vector<std::optional<ShownCell>> cells_;
};

// Whether the 80×25 area of the terminal whose top-left corner is `origin`
// shows the picture. On a mismatch the message names the first differing
// cells and prints the rows they lie in.
::testing::AssertionResult shows(const VtermScreen& term, const Picture& picture,
                                 Position origin = {});

// The brand menu's layout with the highlight on `highlight`; the time and
// the date are left open.
Picture brand_menu_picture(BrandPlace highlight);

// The brand menu with the highlight on `highlight`, header, frame and banner.
// The time and the date must be the local ones of some moment from `since`
// until now: the shown time may stand still while the menu waits after a key
// it ignores.
::testing::AssertionResult shows_brand_menu(const VtermScreen& term, BrandPlace highlight,
                                            std::time_t since, Position origin = {});

// The model browser of `brand` with model `model` highlighted, its data
// sheet beside the list, and the cursor right of the highlight.
::testing::AssertionResult shows_model_browser(const VtermScreen& term, BrandPlace brand, int model,
                                               Position origin = {});

// The start-up failure for a missing companion file: three lines on the
// screen cleared in light grey on black.
Picture missing_files_picture();
// The screen cleared in light grey on black, and nothing else.
Picture cleared_picture();

// Whether the cursor stands at column 1 of `row` and that row is blank: once
// the program has ended, the shell's prompt starts on a line of its own.
::testing::AssertionResult prompt_line_at(const VtermScreen& term, int row);

// The whole screen's text, one line per row, for failure messages.
std::string screen_text(const VtermScreen& term);

}  // namespace tavelin::e2e
