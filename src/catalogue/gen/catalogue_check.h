// The rules that only the whole set of brand tables can break: every place of
// the brand menu, three columns of eleven rows, holds exactly one brand.
#pragma once

#include <string>
#include <vector>

#include "catalogue/gen/brand_table.h"

namespace tavelin::tablegen {

inline constexpr int kColumns = 3;
inline constexpr int kRows = 11;

// Messages naming the files concerned; empty when every place has one brand.
// Expects tables that passed their own checks (columns 1-3, rows 1-11).
std::vector<std::string> placement_problems(const std::vector<BrandTable>& tables);

// The tables in menu order: column 1 rows 1 to 11, then column 2, column 3.
std::vector<BrandTable> in_menu_order(std::vector<BrandTable> tables);

}  // namespace tavelin::tablegen
