// A short digest of one brand's data sheets, kept beside its table: per
// value the count given, the sum and the range, which a person can proofread
// against the table, and per model a check over its name and six values, so
// that any change to a sheet shows as a changed line naming the model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/gen/brand_table.h"

namespace tavelin::tablegen {

struct DigestSheet {
  int model = 0;
  std::string name;    // as stored, with its fill dots
  SheetValues values;  // in their stored four-character form
};

// The digest text of a brand's listed models, in model order.
std::string sheet_digest(std::string_view brand, const std::vector<DigestSheet>& sheets);

// The check of one model's line: 32-bit FNV-1a over the name and the values,
// as eight hexadecimal digits.
std::string sheet_check(const DigestSheet& sheet);

// The digest file that belongs beside a data table: "1-04-bmw.txt" gives
// "1-04-bmw.digest".
std::string digest_path(std::string_view table_path);

}  // namespace tavelin::tablegen
