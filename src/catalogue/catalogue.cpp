#include "catalogue/catalogue.h"

#include "catalogue/catalogue_tables.h"

namespace tavelin {

const char* menu[kBrandColumns + 1][kBrandRows + 1][kSlots] = {};

namespace {

using catalogue_tables::kBrands;

const catalogue_tables::Brand* brand_at(int column, int row) {
  if (column < 1 || column > kBrandColumns || row < 1 || row > kBrandRows) return nullptr;
  return &kBrands[static_cast<std::size_t>((column - 1) * kBrandRows + row - 1)];
}

}  // namespace

void doldur() {
  for (const auto& brand : kBrands) menu[brand.column][brand.row][0] = brand.name;
  for (const auto& brand : kBrands) {
    for (std::size_t k = 0; k < brand.models.size(); ++k) {
      menu[brand.column][brand.row][k + 1] = brand.models[k];
    }
  }
}

int listed_count(int column, int row) {
  const auto* brand = brand_at(column, row);
  return brand ? static_cast<int>(brand->sheets.size()) : 0;
}

int stored_count(int column, int row) {
  const auto* brand = brand_at(column, row);
  return brand ? static_cast<int>(brand->models.size()) : 0;
}

std::optional<DataSheet> data_sheet(int column, int row, int model) {
  const auto* brand = brand_at(column, row);
  if (brand == nullptr || model < 1 || model > static_cast<int>(brand->sheets.size())) {
    return std::nullopt;
  }
  const std::string_view text = brand->sheets[static_cast<std::size_t>(model - 1)].values;
  DataSheet sheet;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    sheet[i] =
        text.substr(i * catalogue_tables::kSheetValueWidth, catalogue_tables::kSheetValueWidth);
  }
  return sheet;
}

}  // namespace tavelin
