// Reads one brand's data file and checks every rule that the file alone can
// break. The file is a short header and a table:
//
//   # comment lines and blank lines are skipped
//   brand   ALFA ROMEO
//   column  1
//   row     2
//   listed  7
//
//   | model | name                         | cc   | cyl | hp  | kg   | 90 km/h | town |
//   |-------|------------------------------|------|-----|-----|------|---------|------|
//   |     1 | A.ROMEO 145 1.6............. | 1596 | 4   | 103 | 1140 | 6.1     | 10.0 |
//   |    26 | 5.30i....................... |
//
// The four header lines may come in any order, each once. A listed model's
// row carries its six values (without fill spaces, "----" for a value not
// given); a model stored beyond the listed count has only its slot and name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/gen/brand_table.h"

namespace tavelin::tablegen {

struct Problem {
  int line = 0;  // 1-based line of the data file
  std::string message;
};

struct ReadResult {
  BrandTable table;
  std::vector<Problem> problems;  // empty when the file keeps every rule
};

// `file` is the data file's path; its name must begin with the brand's
// column and two-digit row ("1-02-alfa-romeo.txt") so that a listing of the
// data directory shows the brands in menu order.
ReadResult read_brand_table(std::string_view file, std::string_view text);

inline constexpr int kMaxModels = 37;
inline constexpr int kMaxListed = 25;
inline constexpr int kModelNameWidth = 28;

// Brand names are 10 characters wide in brand columns 1 and 3, 13 in column 2.
int brand_name_width(int column);

}  // namespace tavelin::tablegen
