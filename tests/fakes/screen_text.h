// Reading the console model back as text, for assertions.
#pragma once

#include <string>

#include "screen/console.h"
#include "screen/cp857.h"

namespace tavelin::testing {

// The characters of row y from column x1 to x2 as UTF-8.
inline std::string text_at(const Console& c, int x1, int y, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) append_utf8(out, c.at(x, y).code);
  return out;
}

// The characters of `length` cells from (x, y).
inline std::string text_from(const Console& c, int x, int y, int length) {
  return text_at(c, x, y, x + length - 1);
}

}  // namespace tavelin::testing
