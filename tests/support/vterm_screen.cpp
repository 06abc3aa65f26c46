/*
 * Feeds terminal output to a libvterm emulator and turns the resulting cells into values that
 * tests can compare: characters, PC colour numbers or RGB light. Bytes enter through feed, which
 * makes whole UTF-8 characters of them, and pass through write_wrapping_at_once, which hands them
 * on or follows their control sequences to wrap early. Unfinished characters and the parser's
 * state are kept between calls, so the input may be cut anywhere. The comparison functions at the
 * end check a rectangle of cells and describe what differs. Positions count from 1 here but from 0
 * in libvterm.
 */
#include "vterm_screen.h"

#include <iconv.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "screen/cp857.h"

namespace tavelin::testing {
namespace {

// PC and ANSI colour numbers differ by swapping bits 0 and 2 (blue and red);
// the swap is its own inverse.
int swap_red_blue(int colour) {
  // PC red, 4, becomes ANSI 1, and 6 becomes 3; 12 becomes 9, as bit 3 stays in place.
  return (colour & 8) | ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// Reads the rgb member of a union, so both colours have to be in RGB form.
bool same_rgb(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

Rgb rgb_of(const VTermColor& colour) {
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// The PC colour number of an emulator colour: indexed colours 0–15 directly,
// 16–255 where they are a PC colour's nearest entry, RGB colours where they
// are a PC colour's value or equal a palette entry.
int pc_colour(const VTermState* state, const VTermColor& colour) {
  // Tested first, because libvterm sets the default flag beside the kind of colour, so a default
  // colour also passes for an indexed or RGB one.
  if (colour.type & VTERM_COLOR_DEFAULT_MASK) return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    if (colour.indexed.idx < 16) return swap_red_blue(colour.indexed.idx);
    // The table is in PC order, so the offset of a hit is already the PC number and needs no swap.
    const auto* found =
        std::find(kPcNearestEntry.begin(), kPcNearestEntry.end(), colour.indexed.idx);
    return found != kPcNearestEntry.end() ? static_cast<int>(found - kPcNearestEntry.begin())
                                          : kOtherColour;
  }
  if (const auto* found = std::find(kPcRgb.begin(), kPcRgb.end(), rgb_of(colour));
      found != kPcRgb.end()) {
    return static_cast<int>(found - kPcRgb.begin());
  }
  // The palette is in ANSI order, hence the swap: a match at entry 1 gives PC colour 4. It is
  // searched after the PC values, which win when a colour equals both.
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    if (same_rgb(entry, colour)) return swap_red_blue(index);
  }
  return kOtherColour;
}

// How many bytes at the end of `bytes` begin a UTF-8 character that is not
// complete yet.
std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // A character has at most four bytes, so an unfinished one has at most three.
  const std::size_t look = std::min<std::size_t>(3, bytes.size());
  for (std::size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // For "a\xE2\x94" the first step back meets a continuation byte and the second the lead E2,
    // whose length 3 is more than 2, so two bytes are held back. With the third byte present 3 > 3
    // fails and the result is 0.
    return length > back ? back : 0;
  }
  // No lead byte among the last three: they end a four-byte character or belong to none, and
  // nothing is held back. Empty input ends here too.
  return 0;
}

// The characters a single-byte set gives bytes 0x80–0xFF, by iconv; 0 for a
// byte it shows as none. C1 controls (0x80–0x9F) are never characters here.
std::vector<char32_t> high_byte_characters(const std::string& charset) {
  // The slots for 0x80–0x9F are never filled, so feed treats those bytes as having no character.
  std::vector<char32_t> out(128, 0);
  // Naming the byte order gives four bytes without a byte order mark, which the code below can
  // join the same way on every machine.
  const iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
  if (reinterpret_cast<std::intptr_t>(cd) == -1)
    throw std::invalid_argument("no charset " + charset);
  for (int byte = 0xA0; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char utf32[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(utf32);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof utf32;
    // Returns the converter to its initial state, so that a byte that failed cannot affect the
    // next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The slot of a byte without a character stays 0.
    if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) continue;
    // The lowest byte comes first: 00 25 00 00 makes U+2500. The last one is widened before its
    // shift, as a shift by 24 could overflow an int.
    out[static_cast<std::size_t>(byte - 0x80)] =
        utf32[0] | (utf32[1] << 8) | (utf32[2] << 16) | (static_cast<char32_t>(utf32[3]) << 24);
  }
  iconv_close(cd);
  return out;
}

// The place of row r, column c (both from 0) in a region's cells.
std::size_t index_in(const Region& region, int r, int c) {
  // In a region of 80 columns, row 2 and column 5 give 165.
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(region.columns) +
         static_cast<std::size_t>(c);
}

std::string colour_name(int colour) {
  if (colour == kDefaultColour) return "default";
  if (colour == kOtherColour) return "other";
  return std::to_string(colour);
}

std::string describe(const ShownCell& cell) {
  std::string out = "'";
  // The number is shown beside the character because some characters look alike or are invisible;
  // a blank reads U+20.
  append_utf8_char(out, cell.ch);
  std::ostringstream code;
  code << std::hex << std::uppercase << static_cast<unsigned>(cell.ch);
  out += "' U+" + code.str();
  out += " text " + colour_name(cell.text) + " on " + colour_name(cell.background);
  if (cell.styled) out += " styled";
  return out;
}

std::string position_name(Position at) {
  // Appended, not concatenated from a literal: g++ 12 at -O3 reports a false
  // overlap (-Wrestrict) on `"(" + std::to_string(…)`.
  std::string name = "(";
  name += std::to_string(at.column);
  name += ", ";
  name += std::to_string(at.row);
  name += ')';
  return name;
}

// Throws for a place off the screen, where libvterm would leave raw unfilled.
VTermScreenCell raw_cell(VTermScreen* screen, Position at, int columns, int rows) {
  if (at.column < 1 || at.column > columns || at.row < 1 || at.row > rows) {
    throw std::out_of_range("no cell at " + position_name(at));
  }
  VTermScreenCell raw;
  vterm_screen_get_cell(screen, VTermPos{at.row - 1, at.column - 1}, &raw);
  return raw;
}

// The light of an emulator colour, as described at text_rgb.
Rgb seen(const VTermScreen* screen, VTermColor colour) {
  // Entries from 16 on come from the fixed table and do not follow set_theme; lower ones are
  // converted with the emulator's palette in force. The colour is a copy, so converting it in
  // place leaves the cell alone.
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16) {
    return standard_entry_rgb(colour.indexed.idx);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return rgb_of(colour);
}

bool is_csi_final(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// Whether the control sequence `body` (after CSI, with its final byte) sets
// (true) or resets (false) DEC private mode 7, autowrap.
std::optional<bool> autowrap_switch(std::string_view body) {
  if (body.size() < 2 || body.front() != '?' || (body.back() != 'h' && body.back() != 'l')) {
    return std::nullopt;
  }
  std::string_view modes = body.substr(1, body.size() - 2);
  while (!modes.empty()) {
    // The last mode has no semicolon after it, and npos is brought down to the size. For "?25;7l"
    // the loop sees "25" and then "7", and the answer is false.
    const std::size_t end = std::min(modes.find(';'), modes.size());
    // The whole text between semicolons is compared, so 1007 is not taken for 7.
    if (modes.substr(0, end) == "7") return body.back() == 'h';
    modes.remove_prefix(std::min(end + 1, modes.size()));
  }
  return std::nullopt;
}

// A stray continuation byte counts as one byte, so the scan still moves on.
std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

// Needs an index from 16 to 255. Entries from 232 on are greys, 8 to 238 in steps of 10; those
// below form a 6×6×6 cube in which red changes slowest. Entry 196 is 180 in the cube: 180 / 36 =
// 5, and the other two digits are 0, so it is {255, 0, 0}.
Rgb standard_entry_rgb(int index) {
  constexpr std::array<std::uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = index - 16;
  return Rgb{kLevels[static_cast<std::size_t>(cube / 36)],
             kLevels[static_cast<std::size_t>(cube / 6 % 6)],
             kLevels[static_cast<std::size_t>(cube % 6)]};
}

// In the palette's ANSI order, since set_theme gives entry n to palette index n: entry 1 is what
// PC colour 4 shows.
const std::array<Rgb, 16> kOtherTheme = {{
    {40, 42, 54},
    {255, 85, 110},
    {80, 250, 123},
    {241, 250, 140},
    {98, 114, 164},
    {255, 121, 198},
    {139, 233, 253},
    {248, 248, 242},
    {68, 71, 90},
    {255, 110, 103},
    {90, 247, 142},
    {244, 249, 157},
    {202, 169, 250},
    {255, 146, 208},
    {154, 237, 254},
    {230, 230, 230},
}};

std::ostream& operator<<(std::ostream& out, const ShownCell& cell) {
  return out << describe(cell);
}
std::ostream& operator<<(std::ostream& out, const Position& at) {
  return out << position_name(at);
}

// The libvterm handles and the callbacks. libvterm keeps a pointer to the callback table and does
// not copy it, so the table has to live as long as the screen. The `user` argument is the
// VtermScreen that registered them.
struct VtermScreen::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};

  static int on_bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    // Other properties are accepted without being recorded.
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
};

VtermScreen::VtermScreen(int columns, int rows, const std::string& charset, Margins margins)
    : emulator_(std::make_unique<Emulator>()),
      wrap_at_once_(margins == Margins::wrap_at_once),
      columns_(columns),
      rows_(rows) {
  if (columns < 1 || rows < 1) throw std::invalid_argument("VtermScreen needs at least 1x1 cells");
  // Before vterm_new: an unknown charset throws here, and no destructor would run to free the
  // emulator.
  if (charset != "UTF-8") high_bytes_ = high_byte_characters(charset);
  emulator_->vt = vterm_new(rows, columns);
  // UTF-8 whatever the charset, as feed translates single-byte sets first.
  vterm_set_utf8(emulator_->vt, 1);
  emulator_->screen = vterm_obtain_screen(emulator_->vt);
  emulator_->callbacks.bell = &Emulator::on_bell;
  emulator_->callbacks.settermprop = &Emulator::on_termprop;
  // Registered before the reset, so that the cursor visibility the reset reports arrives here.
  // libvterm keeps `this`, so the object must stay at its address.
  vterm_screen_set_callbacks(emulator_->screen, &emulator_->callbacks, this);
  vterm_screen_reset(emulator_->screen, 1);
  // Autowrap off, as the program's terminal layer sets it where it can.
  if (!wrap_at_once_) feed("\x1b[?7l");
}

VtermScreen::~VtermScreen() {
  // This frees the screen and the state too, which belong to the VTerm.
  vterm_free(emulator_->vt);
}

void VtermScreen::feed(std::string_view bytes) {
  if (!high_bytes_.empty()) {
    // libvterm's own 8-bit mode maps the upper half through its G1 set, which
    // the line-drawing set takes over; a terminal set to a single-byte
    // charset shows that charset there. Its characters go in as UTF-8.
    std::string text;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // Bytes below 0x80 pass unchanged, so control sequences come through as they were sent.
      const char32_t ch = byte < 0x80 ? byte : high_bytes_[byte - 0x80];
      // Such a byte is counted and goes in as U+FFFD, so it takes up a cell and does not vanish.
      if (ch == 0) ++foreign_bytes_;
      append_utf8_char(text, ch == 0 ? char32_t{0xFFFD} : ch);
    }
    write_wrapping_at_once(text);
    vterm_screen_flush_damage(emulator_->screen);
    return;
  }
  held_back_.append(bytes);
  // If a call ends in E2 94, both bytes wait in held_back_ and go in with the last byte of their
  // character in a later call.
  const std::size_t ready = held_back_.size() - incomplete_utf8_tail(held_back_);
  write_wrapping_at_once(std::string_view(held_back_).substr(0, ready));
  vterm_screen_flush_damage(emulator_->screen);
  // Only after the write, which reads through a view into this string.
  held_back_.erase(0, ready);
}

// libvterm always defers the wrap: a character written into the last column
// leaves the cursor there until the next one. To wrap at once, the input is
// followed through its control sequences; after each character that has
// landed in the last column with autowrap on, a carriage return and line
// feed take the cursor where such a terminal puts it, scrolling on the last
// line. Complete UTF-8 characters only.
void VtermScreen::write_wrapping_at_once(std::string_view text) {
  if (!wrap_at_once_) {
    vterm_input_write(emulator_->vt, text.data(), text.size());
    return;
  }
  std::size_t passed = 0;  // the start of what goes through unchanged
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (parse_) {
      // Control bytes are only watched here; they reach the emulator unchanged with the next write
      // of the stretch that starts at `passed`.
      case Parse::ground:
        if (byte == 0x1B) {
          parse_ = Parse::escape;
        } else if (byte >= 0x20 && byte != 0x7F) {
          // What precedes the character goes in first, because write_character compares cursor
          // positions and needs the one those controls have left.
          vterm_input_write(emulator_->vt, text.data() + passed, i - passed);
          const std::size_t length = std::min(utf8_length(byte), text.size() - i);
          write_character(text.substr(i, length));
          i += length;
          passed = i;
          continue;
        }
        break;
      case Parse::escape:
        // ESC ( B stays in this state over the intermediate "(", and B ends it; ESC c ends at
        // once.
        if (byte == '[') {
          parse_ = Parse::sequence;
          sequence_.clear();
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
          parse_ = Parse::string;
        } else if (byte >= 0x30) {
          parse_ = Parse::ground;  // a final byte; 0x20–0x2F are intermediates
        }
        break;
      case Parse::sequence:
        sequence_ += static_cast<char>(byte);
        // Parameter bytes lie below 0x40, so "?7l" is complete at the l and switches autowrap_
        // off.
        if (is_csi_final(byte)) {
          if (const std::optional<bool> on = autowrap_switch(sequence_)) autowrap_ = *on;
          parse_ = Parse::ground;
        }
        break;
      case Parse::string:
        // A string ends with BEL or with ESC and a backslash. The ESC leads to the escape state,
        // where the backslash counts as a final byte and returns to ground.
        if (byte == 0x07) parse_ = Parse::ground;
        if (byte == 0x1B) parse_ = Parse::escape;
        break;
    }
    ++i;
  }
  // Writes the controls after the last character, even a sequence cut short: the emulator keeps
  // its own place in it, as parse_ does here.
  vterm_input_write(emulator_->vt, text.data() + passed, text.size() - passed);
}

void VtermScreen::write_character(std::string_view character) {
  const Position before = cursor();
  vterm_input_write(emulator_->vt, character.data(), character.size());
  const Position after = cursor();
  // In 80 columns a character written at column 79 moves the cursor to 80 and does nothing more;
  // the next one leaves it at 80, which shows that the wrap is pending. With autowrap off the
  // cursor stays there as well, but no wrap is due.
  if (autowrap_ && before.column == columns_ && after == before) {
    vterm_input_write(emulator_->vt, "\r\n", 2);
  }
}

void VtermScreen::resize(int columns, int rows) {
  if (columns < 1 || rows < 1) throw std::invalid_argument("VtermScreen needs at least 1x1 cells");
  // libvterm takes the rows first. The fields have to change along with it, since the bounds
  // checks and the test for the last column use them.
  vterm_set_size(emulator_->vt, rows, columns);
  columns_ = columns;
  rows_ = rows;
}

ShownCell VtermScreen::cell(Position at) const {
  if (at.column < 1 || at.column > columns_ || at.row < 1 || at.row > rows_) {
    throw std::out_of_range("no cell at " + position_name(at));
  }
  VTermScreenCell raw;
  vterm_screen_get_cell(emulator_->screen, VTermPos{at.row - 1, at.column - 1}, &raw);
  const VTermState* state = vterm_obtain_state(emulator_->vt);
  ShownCell cell;
  // libvterm gives 0 for a cell that holds nothing; read as a blank, an erased cell equals one
  // with a written space. Combining characters after the first are not looked at.
  cell.ch = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.text = pc_colour(state, raw.fg);
  cell.background = pc_colour(state, raw.bg);
  const VTermScreenCellAttrs& a = raw.attrs;
  cell.styled = a.bold || a.underline || a.italic || a.blink || a.reverse || a.strike;
  return cell;
}

Rendition VtermScreen::rendition(Position at) const {
  // Also checks the position, and throws before the raw cell is read.
  const ShownCell shown = cell(at);
  VTermScreenCell raw;
  vterm_screen_get_cell(emulator_->screen, VTermPos{at.row - 1, at.column - 1}, &raw);
  return Rendition{shown.text, shown.background, raw.attrs.bold != 0, raw.attrs.reverse != 0,
                   raw.attrs.underline != 0};
}

Rgb VtermScreen::text_rgb(Position at) const {
  return seen(emulator_->screen, raw_cell(emulator_->screen, at, columns_, rows_).fg);
}

Rgb VtermScreen::background_rgb(Position at) const {
  return seen(emulator_->screen, raw_cell(emulator_->screen, at, columns_, rows_).bg);
}

void VtermScreen::set_theme(const std::array<Rgb, 16>& theme) {
  VTermState* state = vterm_obtain_state(emulator_->vt);
  for (int index = 0; index < 16; ++index) {
    const Rgb& rgb = theme[static_cast<std::size_t>(index)];
    VTermColor colour;
    vterm_color_rgb(&colour, rgb.red, rgb.green, rgb.blue);
    // Changes the palette, not the cells: a cell that holds an index shows the new colour when it
    // is next converted, while its PC number stays the same.
    vterm_state_set_palette_color(state, index, &colour);
  }
}

Position VtermScreen::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return Position{pos.col + 1, pos.row + 1};
}

std::string VtermScreen::row_text(int row) const {
  std::string out;
  // Blanks at the end of the row are kept, and a row off the screen throws from cell.
  for (int column = 1; column <= columns_; ++column) append_utf8_char(out, cell({column, row}).ch);
  return out;
}

ShownCell shown_cell(const Cell& cell) {
  // Bits 0–3 are the text colour and bits 4–6 the background; bit 7 is dropped. Both 0x1E and 0x9E
  // give 14 on 1.
  return ShownCell{cp857_to_unicode(cell.code), cell.attr & 15, (cell.attr >> 4) & 7, false};
}

std::vector<ShownCell> shown_cells(const Console& console) {
  std::vector<ShownCell> out;
  out.reserve(console.cells().size());
  for (const Cell& cell : console.cells()) out.push_back(shown_cell(cell));
  return out;
}

::testing::AssertionResult region_shows(const VtermScreen& term, Region region,
                                        const std::vector<ShownCell>& expected) {
  // Checked first, since index_in would otherwise lead past the end of `expected`.
  if (expected.size() !=
      static_cast<std::size_t>(region.columns) * static_cast<std::size_t>(region.rows)) {
    return ::testing::AssertionFailure() << "expected " << expected.size() << " cells for a "
                                         << region.columns << "x" << region.rows << " region";
  }
  constexpr int kCellsListed = 8;
  constexpr std::size_t kRowsPrinted = 3;
  std::ostringstream cells;
  std::set<int> bad_rows;
  int mismatches = 0;
  for (int r = 0; r < region.rows; ++r) {
    for (int c = 0; c < region.columns; ++c) {
      const Position at{region.origin.column + c, region.origin.row + r};
      const ShownCell& want = expected[index_in(region, r, c)];
      const ShownCell got = term.cell(at);
      if (got == want) continue;
      // Every mismatch is counted but only the first eight are written out, so the message stays
      // short when a whole screen differs.
      if (++mismatches <= kCellsListed) {
        cells << "  " << position_name(at) << ": expected " << describe(want) << ", shown "
              << describe(got) << "\n";
      }
      // A set, so several mismatches in one row take one place; the scan runs downwards, which
      // keeps the three topmost rows.
      if (bad_rows.size() < kRowsPrinted) bad_rows.insert(r);
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  std::ostringstream message;
  message << mismatches << " cell(s) differ in the " << region.columns << "x" << region.rows
          << " region at " << position_name(region.origin) << ":\n"
          << cells.str();
  // Whole rows one above the other show a shifted text, which single cells do not. The rows in the
  // set count from 0 within the region, and the message gives their place on the screen.
  for (const int r : bad_rows) {
    std::string want_text;
    std::string got_text;
    for (int c = 0; c < region.columns; ++c) {
      append_utf8_char(want_text, expected[index_in(region, r, c)].ch);
      append_utf8_char(got_text, term.cell({region.origin.column + c, region.origin.row + r}).ch);
    }
    message << "  row " << region.origin.row + r << " expected |" << want_text << "|\n"
            << "  row " << region.origin.row + r << " shown    |" << got_text << "|\n";
  }
  return ::testing::AssertionFailure() << message.str();
}

::testing::AssertionResult shows_console(const VtermScreen& term, const Console& console,
                                         Position origin) {
  return region_shows(term, Region{origin, kColumns, kRows}, shown_cells(console));
}

::testing::AssertionResult region_is_blank(const VtermScreen& term, Region region) {
  // A negative product becomes 0, as the cast would turn it into a huge count.
  const auto cells = static_cast<std::size_t>(std::max(0, region.columns * region.rows));
  return region_shows(term, region, std::vector<ShownCell>(cells, kBlank));
}

}  // namespace tavelin::testing
