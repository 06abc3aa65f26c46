#include "terminal/palette.h"

#include <array>
#include <cstdlib>

namespace tavelin {
namespace {

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kRampStart = 232;
constexpr int kLastEntry = 255;

int squared_distance(Rgb a, Rgb b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

Rgb pc_rgb(int pc) {
  const bool bright = (pc & 8) != 0;
  const auto level = [bright](bool on) {
    return static_cast<std::uint8_t>((on ? 170 : 0) + (bright ? 85 : 0));
  };
  Rgb colour{level((pc & 4) != 0), level((pc & 2) != 0), level((pc & 1) != 0)};
  if ((pc & 15) == 6) colour.green = 85;  // brown, not dark yellow
  return colour;
}

Rgb fixed_entry_rgb(int index) {
  if (index >= kRampStart) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - kRampStart));
    return Rgb{grey, grey, grey};
  }
  const int cube = index - kCubeStart;
  return Rgb{kCubeLevels[static_cast<std::size_t>(cube / 36)],
             kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
             kCubeLevels[static_cast<std::size_t>(cube % 6)]};
}

namespace {

// The index of the cube level nearest `value`; the lower where two are as near.
int nearest_level(int value) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(kCubeLevels.size()); ++i) {
    if (std::abs(value - kCubeLevels[static_cast<std::size_t>(i)]) <
        std::abs(value - kCubeLevels[static_cast<std::size_t>(best)])) {
      best = i;
    }
  }
  return best;
}

}  // namespace

// Found without looking at all 240 entries, as it is for each colour at
// start: the distance is a sum over the channels, so the cube's nearest entry
// has each channel's nearest level, and the ramp's is the grey whose triple
// lies nearest the channels' sum. Where two are as near, the lower entry
// wins, as a search from 16 upwards would have it.
int nearest_fixed_entry(Rgb colour) {
  const int cube = kCubeStart + 36 * nearest_level(colour.red) + 6 * nearest_level(colour.green) +
                   nearest_level(colour.blue);
  const int sum = colour.red + colour.green + colour.blue;
  int ramp = kRampStart;
  for (int index = kRampStart + 1; index <= kLastEntry; ++index) {
    if (std::abs(3 * fixed_entry_rgb(index).red - sum) <
        std::abs(3 * fixed_entry_rgb(ramp).red - sum)) {
      ramp = index;
    }
  }
  return squared_distance(colour, fixed_entry_rgb(ramp)) <
                 squared_distance(colour, fixed_entry_rgb(cube))
             ? ramp
             : cube;
}

}  // namespace tavelin
