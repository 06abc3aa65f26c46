// The catalogue: the table `menu` of brand and model names, the listed count
// of every brand, and the technical data sheets of the listed models.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavelin {

inline constexpr int kBrandColumns = 3;
inline constexpr int kBrandRows = 11;
inline constexpr int kSlots = 38;  // slot 0 the brand name, 1–37 model names

// menu[column 1..3][row 1..11][slot 0..37]: UTF-8 texts, one character per
// screen cell; nullptr where nothing is stored. Column 0 and row 0 unused.
extern const char* menu[kBrandColumns + 1][kBrandRows + 1][kSlots];

// Fills `menu` from the catalogue's tables. Called once at start-up.
void doldur();

// How many models the model browser lists for the brand, 1 to 25; 0 for a
// column or row outside the brand menu.
int listed_count(int column, int row);

// How many model names the brand stores, from slot 1 up, listed or not; 0 for
// a column or row outside the brand menu.
int stored_count(int column, int row);

// Six four-character texts: displacement, cylinders, power, weight, fuel use
// at 90 km/h, fuel use in town; "----" for a value not given.
using DataSheet = std::array<std::string_view, 6>;

// The sheet of model `model` of brand (column, row), or nothing when the
// model index lies outside 1 to the listed count.
std::optional<DataSheet> data_sheet(int column, int row, int model);

}  // namespace tavelin
