#include "terminal/capabilities.h"

#include <algorithm>
#include <utility>

#include "terminal/palette.h"

namespace tavelin {
namespace {

int decimal_digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The parameters of `text` when it is exactly one ESC [ <digits, ; and :> m
// (the colon parts one colour of 38:2::r:g:b).
bool sgr_parameters(std::string_view text, std::string_view& parameters) {
  if (text.size() < 3 || !text.starts_with("\x1b[") || text.back() != 'm') return false;
  parameters = text.substr(2, text.size() - 3);
  return std::all_of(parameters.begin(), parameters.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; });
}

// The DEC special graphics set, which shows each shape under its own letter,
// switched in and out by `enter` and `leave`.
LineDrawing dec_line_drawing(std::string enter, std::string leave, std::string enable) {
  LineDrawing lines;
  lines.enter = std::move(enter);
  lines.leave = std::move(leave);
  lines.enable = std::move(enable);
  // No block: xterm's and the VT100's sets have none.
  for (const LineShape& shape : kLineShapes) {
    if (shape.dec != '0') lines.show_as(shape.dec, shape.dec);
  }
  return lines;
}

std::string sgr(const std::string& parameters) {
  return "\x1b[" + parameters + "m";
}

// The PC colour `rgb` as an ISO 8613-6 colour after 38 or 48: the nearest
// fixed entry of 256 (5;n) for `cube`; for `direct` its exact value, as the
// fixed entry where one holds exactly that value, being shorter, else 2;r;g;b.
std::string pc_colour_value(Rgb rgb, ColourSupport colours) {
  const int entry = nearest_fixed_entry(rgb);
  if (colours == ColourSupport::cube || fixed_entry_rgb(entry) == rgb) {
    return "5;" + std::to_string(entry);
  }
  return "2;" + std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" +
         std::to_string(rgb.blue);
}

// Fills the record's colours with the PC's values in the ISO 8613-6 forms
// every terminal that takes them knows: 38;5;n and 38;2;r;g;b.
Capabilities with_pc_colours(Capabilities caps, ColourSupport colours) {
  caps.colours = colours;
  for (int ansi = 0; ansi < 16; ++ansi) {
    const std::string value = pc_colour_value(pc_rgb(pc_colour_of_ansi(ansi)), colours);
    caps.foreground[static_cast<std::size_t>(ansi)] = sgr("38;" + value);
    if (ansi < 8) caps.background[static_cast<std::size_t>(ansi)] = sgr("48;" + value);
  }
  return caps;
}

}  // namespace

char LineDrawing::shown_as(char dec) const {
  for (std::size_t i = 0; i < kLineShapes.size(); ++i) {
    if (kLineShapes[i].dec == dec) return shown[i];
  }
  return 0;
}

char LineDrawing::shown_for(std::uint8_t code) const {
  for (std::size_t i = 0; i < kLineShapes.size(); ++i) {
    for (const std::uint8_t drawn : kLineShapes[i].codes) {
      if (drawn != 0 && drawn == code) return shown[i];
    }
  }
  return 0;
}

void LineDrawing::show_as(char dec, char byte) {
  for (std::size_t i = 0; i < kLineShapes.size(); ++i) {
    if (kLineShapes[i].dec == dec) shown[i] = byte;
  }
}

void CursorAddress::append(std::string& out, int row, int column) const {
  const int first = (row_first ? row : column) - 1 + origin;
  const int second = (row_first ? column : row) - 1 + origin;
  out += prefix;
  out += std::to_string(first);
  out += middle;
  out += std::to_string(second);
  out += suffix;
}

int CursorAddress::cost(int row, int column) const {
  return static_cast<int>(prefix.size() + middle.size() + suffix.size()) +
         decimal_digits(row - 1 + origin) + decimal_digits(column - 1 + origin);
}

void NumberSequence::append(std::string& out, int n) const {
  out += prefix;
  out += std::to_string(n + origin);
  out += suffix;
}

int NumberSequence::cost(int n) const {
  return static_cast<int>(prefix.size() + suffix.size()) + decimal_digits(n + origin);
}

int ColourErase::chars_cost(int count) const {
  return static_cast<int>(chars_prefix.size() + chars_suffix.size()) + decimal_digits(count);
}

void ColourErase::append_chars(std::string& out, int count) const {
  out += chars_prefix;
  out += std::to_string(count);
  out += chars_suffix;
}

std::string enter_sequence(const Capabilities& caps, bool line_drawing) {
  std::string out = caps.autowrap_off;
  if (line_drawing) out += caps.lines.enable + caps.lines.leave;
  return out;
}

std::string leave_sequence(const Capabilities& caps) {
  return caps.lines.leave + caps.attributes_off + caps.autowrap_on + caps.cursor_normal;
}

Capabilities xterm_capabilities() {
  Capabilities caps;
  for (int i = 0; i < 8; ++i) {
    caps.foreground[i] = "\x1b[3" + std::to_string(i) + "m";
    caps.foreground[i + 8] = "\x1b[9" + std::to_string(i) + "m";
    caps.background[i] = "\x1b[4" + std::to_string(i) + "m";
  }
  caps.lines = dec_line_drawing("\x1b(0", "\x1b(B", "");
  return caps;
}

ColourErase xterm_colour_erase() {
  return ColourErase{"\x1b[", "X", "\x1b[K"};
}

NumberSequence xterm_repeat() {
  return NumberSequence{"\x1b[", "b", 0};
}

RowMoves xterm_row_moves() {
  return RowMoves{NumberSequence{"\x1b[", "C", 0}, NumberSequence{"\x1b[", "G", 0}, "\r", "\n",
                  NumberSequence{"\x1b[", "B", 0}};
}

Capabilities vt100_capabilities() {
  Capabilities caps = xterm_capabilities();
  caps.colours = ColourSupport::none;
  caps.foreground = {};
  caps.background = {};
  caps.erase_display = "\x1b[H\x1b[J";
  caps.cursor_normal = "";
  caps.lines = dec_line_drawing("\x0e", "\x0f", "\x1b(B\x1b)0");
  return caps;
}

Capabilities xterm_cube_capabilities() {
  return with_pc_colours(xterm_capabilities(), ColourSupport::cube);
}

Capabilities xterm_direct_capabilities() {
  return with_pc_colours(xterm_capabilities(), ColourSupport::direct);
}

int pc_colour_of_ansi(int ansi) {
  // ANSI numbers have red in bit 0, PC ones blue: the swap is its own inverse.
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

void append_sgr(std::string& out, std::string_view sequence, std::size_t joinable_from) {
  std::string_view added;
  const std::size_t last = out.rfind("\x1b[");
  std::string_view before;
  if (sgr_parameters(sequence, added) && last != std::string::npos && last >= joinable_from &&
      sgr_parameters(std::string_view(out).substr(last), before)) {
    // One character, not the text "0": g++ 12 at -O3 reports a false
    // overlap (-Wrestrict) on inserting a literal.
    if (before.empty()) out.insert(out.size() - 1, 1, '0');
    out.back() = ';';
    out += added.empty() ? std::string_view("0") : added;
    out += 'm';
    return;
  }
  out += sequence;
}

}  // namespace tavelin
