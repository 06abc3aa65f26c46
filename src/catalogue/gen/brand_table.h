// One brand's table as read from its data file: the brand name, its place in
// the brand menu, and its models in slot order, the listed ones with their
// data sheets.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/gen/text_rules.h"

namespace tavelin::tablegen {

// The six values, each already in its stored four-character form.
using SheetValues = std::array<std::string, kValueCount>;

struct ModelRow {
  int slot = 0;
  std::string name;
  std::optional<SheetValues> sheet;  // only the listed models have one
};

struct BrandTable {
  std::string file;  // the data file it came from, for messages
  std::string name;
  int column = 0;
  int row = 0;
  int listed = 0;
  std::vector<ModelRow> models;  // models[k - 1] is model k
};

}  // namespace tavelin::tablegen
