// What one kind of terminal can do and the bytes that make it do it, as plain
// data: read once from the terminal database when the terminal opens, or
// written out by hand (the xterm-like default, and the records tests use).
// The presenter draws with nothing else, so it stays pure.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavelin {

// Cursor addressing whose numbers are sent in decimal, as in ESC [ row ; col H:
// prefix, the first number, middle, the second number, suffix.
struct CursorAddress {
  std::string prefix = "\x1b[";
  std::string middle = ";";
  std::string suffix = "H";
  bool row_first = true;
  int origin = 1;  // the number sent for the first row or column

  // Appends the sequence that puts the cursor on 1-based `row`, `column`.
  void append(std::string& out, int row, int column) const;
  // Its length in bytes.
  int cost(int row, int column) const;
};

// A sequence around one decimal number, as ESC [ n C: prefix, the number
// plus `origin`, suffix. Empty where the terminal has no such sequence.
struct NumberSequence {
  std::string prefix;
  std::string suffix;
  int origin = 0;

  bool usable() const { return !suffix.empty(); }
  void append(std::string& out, int n) const;
  int cost(int n) const;
};

// Moves from where the cursor stands, where shorter than an absolute move:
// along its row, and down to a row below.
struct RowMoves {
  NumberSequence forward;  // cuf: that many columns to the right
  NumberSequence column;   // hpa: to that column, 1-based
  std::string row_start;   // cr: to the row's first column
  // cud1: one row down. Sent only after cr: on many terminals, and through
  // the pseudo-terminal's own newline translation, it also returns to the
  // first column.
  std::string down_one;
  NumberSequence down;  // cud: that many rows down, in the same column
};

enum class ColourSupport {
  none,     // attributes only: bold, reverse, underline
  eight,    // eight colours; bright text as bold in the base colour
  sixteen,  // sixteen text colours, as the terminal's palette has them
  cube,     // sixteen text colours as the nearest fixed entries of 256 (16–255)
  direct,   // sixteen text colours as their exact 24-bit values
};

// Whether the text colours are sixteen apart, however they are sent.
constexpr bool sixteen_apart(ColourSupport colours) {
  return colours == ColourSupport::sixteen || colours == ColourSupport::cube ||
         colours == ColourSupport::direct;
}

// A shape of the DEC line-drawing set: the letter that names it (in a
// terminal's acsc, and the byte the DEC set itself shows it for), and the
// code page 857 characters it draws.
struct LineShape {
  char dec;
  std::array<std::uint8_t, 3> codes;  // 0: no more
};

// Every shape the screens draw with it: double lines as single ones (the set
// has no double lines), the shades as the checkerboard. Its scan lines are
// no half blocks: a hairline at a cell's edge breaks a picture's outline
// apart.
inline constexpr std::array<LineShape, 13> kLineShapes = {{
    {'q', {0xC4, 0xCD}},        // ─ ═
    {'x', {0xB3, 0xBA}},        // │ ║
    {'l', {0xDA, 0xC9}},        // ┌ ╔
    {'k', {0xBF, 0xBB}},        // ┐ ╗
    {'m', {0xC0, 0xC8}},        // └ ╚
    {'j', {0xD9, 0xBC}},        // ┘ ╝
    {'0', {0xDB}},              // █
    {'t', {0xC3, 0xCC}},        // ├ ╠
    {'u', {0xB4, 0xB9}},        // ┤ ╣
    {'v', {0xC1, 0xCA}},        // ┴ ╩
    {'w', {0xC2, 0xCB}},        // ┬ ╦
    {'n', {0xC5, 0xCE}},        // ┼ ╬
    {'a', {0xB0, 0xB1, 0xB2}},  // ░ ▒ ▓
}};

// The terminal's alternate character set, for frames and blocks where the
// output charset has no box characters.
struct LineDrawing {
  std::string enter;   // smacs; empty: the terminal has no such set
  std::string leave;   // rmacs
  std::string enable;  // enacs: sent once so that `enter` works
  // The byte the set shows for each of kLineShapes, in its order; 0 where
  // the terminal's acsc lacks the shape.
  std::array<char, kLineShapes.size()> shown{};

  // The byte for the shape named `dec`; 0 where the set lacks it, or there
  // is no such shape.
  char shown_as(char dec) const;
  // The byte that draws code page 857's `code`; 0 where `code` is none of
  // the shapes or the set lacks it.
  char shown_for(std::uint8_t code) const;
  // The set shows the shape named `dec` as `byte`; a letter of no shape
  // changes nothing.
  void show_as(char dec, char byte);
};

// Erasing in the current background colour (the entry's bce): a stretch of
// blank cells of one colour costs a few bytes instead of one per cell. Empty
// where the terminal lacks it: a terminal without bce erases in its default
// colours, so then nothing is erased but in the default pen.
struct ColourErase {
  // ech: erases that many cells from the cursor on, which stays where it is;
  // the count is sent in decimal between the two.
  std::string chars_prefix;
  std::string chars_suffix;
  std::string to_line_end;  // el; the cursor stays

  bool usable() const { return !chars_suffix.empty() && !to_line_end.empty(); }
  // The length in bytes of erasing `count` cells.
  int chars_cost(int count) const;
  void append_chars(std::string& out, int count) const;
};

struct Capabilities {
  CursorAddress cursor{};
  RowMoves row_moves{};  // none unless the entry has them
  // rep, the part after the character: sent right after one, it writes that
  // many more of it (the count sent as the entry's rep sends it). Empty
  // where the entry has no rep of that form.
  NumberSequence repeat{};
  ColourSupport colours = ColourSupport::sixteen;
  // Text colours by ANSI number (red 1): 0–7, and 8–15 as bright with sixteen.
  // With `cube` and `direct` each number's sequence gives the PC's own value
  // of that colour, whatever the terminal's palette holds.
  std::array<std::string, 16> foreground{};
  std::array<std::string, 8> background{};  // by ANSI number
  std::string attributes_off = "\x1b[m";    // sgr0, without any switch of character set
  std::string bold = "\x1b[1m";
  std::string reverse = "\x1b[7m";
  std::string erase_display = "\x1b[H\x1b[2J";  // clear: also homes the cursor
  std::string autowrap_off = "\x1b[?7l";
  std::string autowrap_on = "\x1b[?7h";
  // Autowrap stays on and writing the last column moves the cursor to the
  // next line at once (no xenl): the bottom-right cell would scroll.
  bool wraps_at_once = false;
  std::string insert_character;  // ich1, or ich of 1; empty when it has none
  std::string cursor_normal = "\x1b[?25h";
  LineDrawing lines{};
  ColourErase colour_erase{};  // none unless the entry has bce
};

// Sent on taking the terminal: autowrap off, so the bottom-right cell never
// scrolls the screen; with `line_drawing` the alternate set made ready and
// switched off.
std::string enter_sequence(const Capabilities& caps, bool line_drawing);
// Sent on giving it back: normal characters and attributes, autowrap on,
// the cursor normal.
std::string leave_sequence(const Capabilities& caps);

// An xterm-compatible terminal with sixteen colours: what every record
// starts from, and what tests and the bench use unless they say otherwise.
Capabilities xterm_capabilities();
// What an xterm with bce erases with (ECH, EL).
ColourErase xterm_colour_erase();
// An xterm's relative moves (CUF, HPA, CR, LF, CUD).
RowMoves xterm_row_moves();
// An xterm's repeat of the character before (REP).
NumberSequence xterm_repeat();
// A DEC VT100: no colour, the DEC line-drawing set through SO and SI.
Capabilities vt100_capabilities();
// The xterm record with the PC's colours as the nearest fixed entries of
// 256 (ESC [ 38;5;n m) or as exact values (ESC [ 38;2;r;g;b m, or 38;5;n
// where a fixed entry holds the value exactly, which is shorter).
Capabilities xterm_cube_capabilities();
Capabilities xterm_direct_capabilities();

// The PC colour whose sequences stand at ANSI number `ansi` (0–15).
int pc_colour_of_ansi(int ansi);

// Two SGR sequences ESC [ … m written one after the other become one:
// appends `sequence` to `out`, joining it to an SGR sequence that `out` ends
// with at or after `joinable_from`.
void append_sgr(std::string& out, std::string_view sequence, std::size_t joinable_from);

}  // namespace tavelin
