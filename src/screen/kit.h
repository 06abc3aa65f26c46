// The program's own drawing routines on top of the console operations: the
// colour pair, the cursor, frames, the beep, and the fixed pieces of the
// screens (time, date, banner, data-sheet labels).
#pragma once

#include <array>
#include <string_view>

namespace tavelin {

// (zemin, yazi) becomes the current colour pair: background, text colour.
void renk(int zemin, int yazi);
// Cursor to column `satir`, row `sutun` (the column comes first).
void go(int satir, int sutun);
// A frame from (sutun1, satir1) to (sutun2, satir2) in the current colour
// pair: sekil 1 double line, 2 single line. Only the outline is drawn.
void cerceve(int sutun1, int satir1, int sutun2, int satir2, unsigned char sekil);
// A short beep: 500 Hz for 5 ms.
void ses();

// The time of day at (20, 1), light blue on cyan.
void saat();
// The date at (64, 1), light blue on cyan.
void tarih();
// The TAVELIN banner, light red on cyan, at columns 5–75 of rows 19–24.
void demo();
// The six data-sheet labels at (50, 11)–(50, 16) in the current colour pair.
void teknik();

inline constexpr int kBannerWidth = 71;
// The banner's six rows: spaces and full blocks only.
extern const std::array<std::string_view, 6> kBanner;
extern const std::array<std::string_view, 6> kLabels;

}  // namespace tavelin
