// The sixteen colours of the PC's text mode as light on the screen, and how
// a terminal is made to show them: exactly as 24-bit values, or as the
// nearest entries of the 256-colour set's fixed part (the 6×6×6 cube and
// the grey ramp, 16–255), which emulators keep apart from their theme.
#pragma once

#include <cstdint>

namespace tavelin {

// The environment variable that keeps the terminal's own palette (its value
// "terminal"); the command line's --colours sets it, so companions follow.
inline constexpr const char* kColoursVariable = "TAVELIN_COLOURS";

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// PC colour `pc` (0–15: blue in bit 0, green 1, red 2, bright 3): 0 or 170
// in each channel for 0–7, brown (6) with half the green, 85 or 255 for 8–15.
Rgb pc_rgb(int pc);

// The value of entry 16–255 of the 256-colour set: the cube's levels 0, 95,
// 135 … 255, the ramp's greys 8, 18 … 238.
Rgb fixed_entry_rgb(int index);

// The entry of 16–255 that comes closest to `colour`.
int nearest_fixed_entry(Rgb colour);

}  // namespace tavelin
