// Bytes written to the terminal for single actions, beside two bounds: the
// least for painting each changed cell with absolute moves, and the least any
// of the terminal entry's methods needs.
#pragma once

#include <cstddef>

#include "screen/console.h"
#include "table.h"

namespace tavelin::bench {

// Runs one in-process session through the actions of the table and measures
// what the presenter writes for each, to an xterm-like terminal.
Table byte_figures();
// The same actions once for each colour mode (the terminal's 16, the nearest
// of 256, 24-bit), each beside its lower bound.
Table byte_figures_by_colour_mode();
// The same to the terminal of the xterm-256color entry, which erases in the
// current colour (bce): the presenter clears and erases blank stretches.
Table colour_erase_byte_figures();

// Enter on the 25-model brand, a full paint: the picture before and after,
// and the bytes the presenter sends for it to the xterm-256color entry.
struct FullPaint {
  Cells before{};
  Cells after{};
  std::size_t bytes = 0;
};
// With `pc_colours`, in the PC's colours as the entry sends them by default
// (the nearest fixed entries of 256), else in the terminal's own 16.
// The bytes in the PC's colours as the xterm-256color entry takes them (the
// nearest fixed entries of 256, and exact values where the terminal declares
// direct colour), beside the least any method needs with the same colour
// sequences.
Table pc_colour_byte_figures();

FullPaint full_paint_of_opening_a_brand(bool pc_colours);

}  // namespace tavelin::bench
