// The catalogue's texts as the build generates them from the brand tables in
// data/: for each brand its name, its model names and the data sheets of its
// listed models. Only the catalogue itself reads these.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "catalogue/catalogue.h"

namespace tavelin::catalogue_tables {

// Every data-sheet value is stored four characters wide.
inline constexpr std::size_t kSheetValueWidth = 4;

// One data sheet's six values one after the other, without pointers: the
// tables need no relocation when the program starts.
struct SheetText {
  char values[std::tuple_size_v<DataSheet> * kSheetValueWidth + 1];
};

struct Brand {
  int column;
  int row;
  const char* name;
  std::span<const char* const> models;  // models[k - 1] is model k
  std::span<const SheetText> sheets;    // sheets[k - 1] belongs to model k; one per listed model
};

inline constexpr int kBrandCount = kBrandColumns * kBrandRows;

// In menu order: brand (column, row) is kBrands[(column - 1) * kBrandRows + row - 1].
extern const std::array<Brand, kBrandCount> kBrands;

}  // namespace tavelin::catalogue_tables
