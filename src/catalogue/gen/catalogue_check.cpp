#include "catalogue/gen/catalogue_check.h"

#include <algorithm>
#include <array>

namespace tavelin::tablegen {
namespace {

std::string place(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

}  // namespace

std::vector<std::string> placement_problems(const std::vector<BrandTable>& tables) {
  std::array<std::array<const BrandTable*, kRows + 1>, kColumns + 1> owner = {};
  std::vector<std::string> problems;
  for (const BrandTable& table : tables) {
    const BrandTable*& first = owner[table.column][table.row];
    if (first != nullptr) {
      problems.push_back(table.file + ": " + place(table.column, table.row) +
                         " is already taken by " + first->file);
    } else {
      first = &table;
    }
  }
  for (int column = 1; column <= kColumns; ++column) {
    for (int row = 1; row <= kRows; ++row) {
      if (owner[column][row] == nullptr)
        problems.push_back("no brand table for " + place(column, row));
    }
  }
  return problems;
}

std::vector<BrandTable> in_menu_order(std::vector<BrandTable> tables) {
  std::sort(tables.begin(), tables.end(), [](const BrandTable& a, const BrandTable& b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
  });
  return tables;
}

}  // namespace tavelin::tablegen
