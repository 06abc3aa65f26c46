/*
 * Builds pictures of what the 80×25 screens should show and compares them cell by cell with what
 * the terminal shows, giving results that gtest can print. The picture builders clear a Picture
 * and write over it in layers, and cells that cannot be known beforehand are left open so that the
 * comparison passes over them. The brand menu check then goes back to the open cells and matches
 * them against the clock, while the model browser check adds the cursor's position. Names come
 * from the program's own catalogue, which the first name lookup fills. Columns and rows count from
 * 1, and an origin shifts the whole area inside a larger terminal.
 */
#include "screen_checks.h"

#include <array>
#include <set>
#include <sstream>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "screen/cp857.h"
#include "screen/kit.h"

namespace tavelin::e2e {
namespace {

constexpr int kCyan = 3;
// Entry 0 only fills the gap, as brand columns count from 1: brand column 2 starts at screen
// column 36.
constexpr std::array<int, 4> kBrandX = {0, 10, 36, 62};  // screen column of each brand column

// The static's initialiser runs on the first call alone, so doldur() fills the catalogue once per
// process however many names are looked up.
void fill_catalogue() {
  static const bool filled = [] {
    doldur();
    return true;
  }();
  (void)filled;
}

// One element per code point, so that a character's place in the result is also its cell offset:
// "ı" is two bytes but one element.
std::u32string utf32(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    // A step of no length would leave `text` as it is and the loop would not end.
    if (step.length <= 0) throw std::invalid_argument("not UTF-8: " + std::string(text));
    out.push_back(step.ch);
    text.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return out;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) append_utf8_char(out, ch);
  return out;
}

// Row by row from (1, 1), which is 0: (2, 3) is 2 * 80 + 1 = 161 and (80, 25) is 1999. The range
// is not checked, so callers keep to the area.
std::size_t cell_index(int column, int row) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
}

// Both positions count from 1, hence the - 1: (1, 1) is the origin itself, and (33, 4) at origin
// (21, 8) is (53, 11).
Position offset(Position origin, int column, int row) {
  return {origin.column + column - 1, origin.row + row - 1};
}

// Whether a user tells the two cells apart: a blank shows no text colour.
bool look_alike(const ShownCell& want, const ShownCell& got) {
  return want.ch == got.ch && want.background == got.background && want.styled == got.styled &&
         (want.ch == U' ' || want.text == got.text);
}

// The characters of `count` cells of a row, from (column, row) of the 80×25
// area at `origin`.
std::u32string shown_text(const VtermScreen& term, Position origin, int column, int row,
                          int count) {
  std::u32string out;
  for (int c = column; c < column + count; ++c) out.push_back(term.cell(offset(origin, c, row)).ch);
  return out;
}

struct FrameStyle {
  std::string_view top_left, bottom_left, top_right, bottom_right, horizontal, vertical;
};
constexpr FrameStyle kDoubleLine{"╔", "╚", "╗", "╝", "═", "║"};
constexpr FrameStyle kSingleLine{"┌", "└", "┐", "┘", "─", "│"};

// `from` and `to` are the corner cells themselves; the edges run between them and the inside keeps
// what it had.
void frame(Picture& p, Position from, Position to, const FrameStyle& s, Pair pair) {
  for (int c = from.column + 1; c < to.column; ++c) {
    p.write(c, from.row, s.horizontal, pair);
    p.write(c, to.row, s.horizontal, pair);
  }
  for (int r = from.row + 1; r < to.row; ++r) {
    p.write(from.column, r, s.vertical, pair);
    p.write(to.column, r, s.vertical, pair);
  }
  p.write(from.column, from.row, s.top_left, pair);
  p.write(from.column, to.row, s.bottom_left, pair);
  p.write(to.column, from.row, s.top_right, pair);
  p.write(to.column, to.row, s.bottom_right, pair);
}

// --- The brand menu's header ------------------------------------------------

// `text` (then blanks) in light blue on cyan over `count` cells from
// (column, 1), equal to `expected` of some local moment from `since` to now.
template <typename Expected>
::testing::AssertionResult shows_moment(const VtermScreen& term, Position origin, int column,
                                        int count, std::time_t since, Expected expected) {
  // Colours are checked first, as the text comparison below sees characters only. A blank may have
  // any text colour but still needs the plain cyan background.
  for (int c = column; c < column + count; ++c) {
    const ShownCell cell = term.cell(offset(origin, c, 1));
    if (cell.background != kCyan || cell.styled || (cell.ch != U' ' && cell.text != 9)) {
      return ::testing::AssertionFailure() << "cell (" << c << ", 1) shows " << cell;
    }
  }
  const std::string shown = utf8(shown_text(term, origin, column, 1, count));
  // A moment or two of slack either way for the clocks' own steps.
  for (std::time_t t = std::time(nullptr) + 2; t >= since - 2; --t) {
    std::tm local{};
    localtime_r(&t, &local);
    std::string want = expected(local);
    // Padding to the full width makes leftovers of a longer text count: "9:5:3" must be followed
    // by three blanks in its 8 cells.
    want.resize(static_cast<std::size_t>(count), ' ');
    if (shown == want) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "row 1 shows \"" << shown << "\", not a local time since the start";
}

// No leading zeros: three seconds past five past nine is "9:5:3".
std::string time_text(const std::tm& t) {
  return std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" +
         std::to_string(t.tm_sec);
}

// tm_mon counts from 0 and tm_year from 1900. With a two-digit day and month the text fills its 17
// cells exactly.
std::string date_text(const std::tm& t) {
  return "Tarih: " + std::to_string(t.tm_mday) + "/" + std::to_string(t.tm_mon + 1) + "/" +
         std::to_string(t.tm_year + 1900);
}

}  // namespace

Picture brand_menu_picture(BrandPlace highlight) {
  Picture p(Pair{11, 15});
  frame(p, {8, 3}, {73, 17}, kDoubleLine, {11, 15});
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      const bool highlighted = highlight == BrandPlace{column, row};
      // Brand row 1 stands on screen row 5, two below the frame's top edge; brand (1, 4) is
      // written from (10, 8).
      p.write(kBrandX[column], row + 4, brand_name({column, row}),
              highlighted ? Pair{12, 15} : Pair{9, 15});
    }
  }
  for (int r = 0; r < 6; ++r) p.write(5, 19 + r, kBanner[static_cast<std::size_t>(r)], {11, 12});
  p.write(15, 1, "Saat:", {11, 0});
  // "Saat:" ends in column 19. The 8 cells after it change by the second, so shows_brand_menu
  // checks them apart from the picture.
  p.leave_open(20, 1, 8);  // the time
  p.write(46, 2, "Ana Bellek Miktarı:640 Kbyte", {11, 10});
  p.leave_open(64, 1, 17);  // the date
  return p;
}

namespace {

// --- The model browser --------------------------------------------------------

constexpr std::array<std::string_view, 6> kLabels = {
    "Silindir Hacmi(cc):", "Silindir Sayısı...:", "Motor Gucu(Hp)....:",
    "Agırlık(Kg).......:", "90 Km Sabit Hızla.:", "Sehir icinde......:",
};

// The order of the writes matters, since each replaces the cells under it: the panel's blocks come
// before its frame and labels, and the list's frame before the model names.
Picture model_browser_picture(BrandPlace brand, int model, const DataSheet& sheet) {
  Picture p(Pair{11, 10});
  frame(p, {4, 1}, {33, 25}, kDoubleLine, {11, 10});
  for (int column = 47; column <= 76; ++column) {
    for (int row = 9; row <= 18; ++row) p.write(column, row, "█", {11, 10});
  }
  frame(p, {47, 9}, {76, 18}, kSingleLine, {4, 15});
  p.write(36, 5, std::string(brand_name(brand)) + " Marka Otomobillerin Modelleri", {11, 5});
  p.write(46, 8, "T E K N i K  O Z E L L i K L E R", {11, 0});
  for (std::size_t n = 0; n < 6; ++n) {
    p.write(50, 11 + static_cast<int>(n), kLabels[n], {11, 0});
    p.write(70, 11 + static_cast<int>(n), sheet[n], {11, 1});
  }
  // Model y stands on row y, so the first name lies over the frame's top edge, and in a list of 25
  // the last lies over the bottom edge.
  for (int y = 1; y <= models_listed(brand); ++y) {
    p.write(5, y, model_name(brand, y), y == model ? Pair{12, 15} : Pair{9, 15});
  }
  return p;
}

}  // namespace

// Entry 0 of a brand's list is the brand's own name; its models follow from 1.
std::string_view brand_name(BrandPlace brand) {
  return model_name(brand, 0);
}

// `brand` and `model` must lie within the menu table: only an empty entry is caught, by the throw.
// The view points at the catalogue's text and holds no copy.
std::string_view model_name(BrandPlace brand, int model) {
  fill_catalogue();
  const char* text = menu[brand.column][brand.row][model];
  if (text == nullptr) throw std::out_of_range("no name in the catalogue there");
  return text;
}

int models_listed(BrandPlace brand) {
  return listed_count(brand.column, brand.row);
}

// Text keeps 16 colours but background only 8, so Pair{11, 15} gives text 11 on background 7.
// Expected cells must be masked this way to equal the shown ones.
Picture::Picture(Pair cleared)
    : cells_(cell_index(kColumns, kRows) + 1,
             ShownCell{U' ', cleared.text & 15, cleared.background & 7, false}) {}

// The cells must come row by row, 80 to a row, because at() finds them by cell_index.
Picture::Picture(const Cells& cells) {
  for (const Cell& cell : cells) cells_.push_back(testing::shown_cell(cell));
}

// One cell per character, cut at the right edge without wrapping. Text that is not UTF-8 throws
// before a cell changes, and writing on an open cell closes it again.
void Picture::write(int column, int row, std::string_view text, Pair pair) {
  for (const char32_t ch : utf32(text)) {
    if (column > kColumns) return;
    cells_[cell_index(column++, row)] = ShownCell{ch, pair.text & 15, pair.background & 7, false};
  }
}

// An empty cell matches whatever the terminal shows there.
void Picture::leave_open(int column, int row, int count) {
  for (int c = column; c < column + count && c <= kColumns; ++c) cells_[cell_index(c, row)].reset();
}

const std::optional<ShownCell>& Picture::at(int column, int row) const {
  return cells_[cell_index(column, row)];
}

// Reads from this picture and writes to the copy, so no row is overwritten before it is used. With
// 3 lines, row 1 gets row 4 and rows 23 to 25 turn blank; open cells move along. `lines` must not
// be negative.
Picture Picture::scrolled_up(int lines) const {
  Picture out = *this;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const int from = row + lines;
      out.cells_[cell_index(column, row)] =
          from <= kRows ? cells_[cell_index(column, from)] : testing::kBlank;
    }
  }
  return out;
}

::testing::AssertionResult shows(const VtermScreen& term, const Picture& picture, Position origin) {
  constexpr int kCellsListed = 6;
  std::ostringstream cells;
  std::set<int> bad_rows;
  int mismatches = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::optional<ShownCell>& want = picture.at(column, row);
      const ShownCell got = term.cell(offset(origin, column, row));
      if (!want || look_alike(*want, got)) continue;
      // Every mismatch is counted, but only the first six are listed, which keeps the message
      // readable when a wholly different screen shows.
      if (++mismatches <= kCellsListed) {
        cells << "  (" << column << ", " << row << "): expected " << *want << ", shown " << got
              << "\n";
      }
      // Rows are visited from the top, so these are the first three that differ; the set keeps a
      // row with several bad cells from being printed twice.
      if (bad_rows.size() < 3) bad_rows.insert(row);
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << mismatches << " cell(s) differ:\n" << cells.str();
  for (const int row : bad_rows) {
    std::u32string want;
    for (int column = 1; column <= kColumns; ++column) {
      const std::optional<ShownCell>& cell = picture.at(column, row);
      // Open cells print as ?, since no character is expected there.
      want.push_back(cell ? cell->ch : U'?');
    }
    failure << "  row " << row << " expected |" << utf8(want) << "|\n"
            << "  row " << row << " shown    |" << utf8(shown_text(term, origin, 1, row, kColumns))
            << "|\n";
  }
  return failure;
}

::testing::AssertionResult shows_brand_menu(const VtermScreen& term, BrandPlace highlight,
                                            std::time_t since, Position origin) {
  // The layout goes first: if another screen shows, the message names its differing cells rather
  // than a wrong time.
  if (auto layout = shows(term, brand_menu_picture(highlight), origin); !layout) {
    return layout << "(the brand menu, " << brand_name(highlight) << " highlighted)";
  }
  if (auto time = shows_moment(term, origin, 20, 8, since, time_text); !time) {
    return time << " (the time)";
  }
  if (auto date = shows_moment(term, origin, 64, 17, since, date_text); !date) {
    return date << " (the date)";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult shows_model_browser(const VtermScreen& term, BrandPlace brand, int model,
                                               Position origin) {
  // Looked up before the picture is built, which needs the sheet's values; a model without one
  // becomes a failed check.
  const std::optional<DataSheet> sheet = data_sheet(brand.column, brand.row, model);
  if (!sheet) {
    return ::testing::AssertionFailure()
           << "the catalogue has no data sheet for model " << model << " of " << brand_name(brand);
  }
  if (auto layout = shows(term, model_browser_picture(brand, model, *sheet), origin); !layout) {
    return layout << "(the model browser of " << brand_name(brand) << ", model " << model << ")";
  }
  // The cursor belongs in the column of the list's right edge, on the model's row: model 4 at
  // origin (21, 8) puts it at (53, 11).
  const Position cursor = offset(origin, 33, model);
  if (term.cursor() != cursor) {
    return ::testing::AssertionFailure() << "the cursor stands at " << term.cursor() << ", not "
                                         << cursor << " right of model " << model;
  }
  return ::testing::AssertionSuccess();
}

Picture missing_files_picture() {
  Picture p = cleared_picture();
  p.write(10, 10, "Programa ait dosyalar eksik", {0, 7});
  p.write(10, 12, "Ana dosya TAVELIN.EXE", {0, 7});
  p.write(10, 14, "Yardimci dosyalar TAV1.DAT - TAV2.DAT - TAV3.DAT", {0, 7});
  return p;
}

Picture cleared_picture() {
  return Picture(Pair{0, 7});
}

::testing::AssertionResult prompt_line_at(const VtermScreen& term, int row) {
  // `row` counts in the whole terminal, with no origin, and the blank check below spans the
  // terminal's full width.
  if (term.cursor() != Position{1, row}) {
    return ::testing::AssertionFailure()
           << "the cursor stands at " << term.cursor() << ", not at the start of row " << row;
  }
  if (auto blank = testing::region_is_blank(term, {{1, row}, term.columns(), 1}); !blank) {
    return blank << "(the prompt's line, row " << row << ")";
  }
  return ::testing::AssertionSuccess();
}

// Takes in all rows of the terminal, also those outside the 80×25 area; the bars show where each
// row begins and ends.
std::string screen_text(const VtermScreen& term) {
  std::string out;
  for (int row = 1; row <= term.rows(); ++row) out += "  |" + term.row_text(row) + "|\n";
  return out;
}

}  // namespace tavelin::e2e
