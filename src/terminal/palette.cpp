#include "terminal/palette.h"

#include <array>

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

int nearest_fixed_entry(Rgb colour) {
  int best = kCubeStart;
  int best_distance = squared_distance(colour, fixed_entry_rgb(best));
  for (int index = kCubeStart + 1; index <= kLastEntry; ++index) {
    const int distance = squared_distance(colour, fixed_entry_rgb(index));
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace tavelin
