// Golden screens: the console's characters and colours as a small text file
// that a person can read, compared with a fixture in the source tree. Run a
// test with TAVELIN_UPDATE_GOLDEN=1 to write the fixtures anew on purpose;
// under CI (CI set) that fails and compares instead, so a run there can
// never bless what it was meant to check.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "screen/console.h"
#include "screen/cp857.h"

namespace tavelin::testing {

// One letter per colour pair the program shows; '?' for any other.
inline char colour_key(std::uint8_t attr) {
  switch (attr & 0x7F) {
    case 0x07:
      return '.';  // light grey on black
    case 0x4F:
      return 'r';  // white on red
    case 0x1F:
      return 'b';  // white on blue
    case 0x30:
      return 'k';  // black on cyan
    case 0x31:
      return 'u';  // blue on cyan
    case 0x35:
      return 'm';  // magenta on cyan
    case 0x37:
      return 'g';  // light grey on cyan
    case 0x39:
      return 'l';  // light blue on cyan
    case 0x3A:
      return 'G';  // light green on cyan
    case 0x3C:
      return 'R';  // light red on cyan
    case 0x3F:
      return 'w';  // white on cyan
    default:
      return '?';
  }
}

inline std::string picture(const Console& c) {
  std::string out =
      "# colours: . grey/black  r white/red  b white/blue  k black/cyan  u blue/cyan\n"
      "#          m magenta/cyan  g grey/cyan  l lightblue/cyan  G lightgreen/cyan\n"
      "#          R lightred/cyan  w white/cyan\n";
  out += "# cursor " + std::to_string(c.wherex()) + "," + std::to_string(c.wherey()) + "\n";
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) append_utf8(out, c.at(x, y).code);
    out += "|\n";
  }
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) out += colour_key(c.at(x, y).attr);
    out += "\n";
  }
  return out;
}

inline void expect_golden(const Console& c, const std::string& name) {
  const std::string path = std::string(TAVELIN_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = picture(c);
  if (std::getenv("TAVELIN_UPDATE_GOLDEN") != nullptr) {
    const char* ci = std::getenv("CI");
    if (ci == nullptr || *ci == '\0') {
      std::ofstream(path) << actual;
      return;
    }
    ADD_FAILURE() << "TAVELIN_UPDATE_GOLDEN under CI: golden screens are renewed by hand, "
                     "and reviewed, never by CI";
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no golden screen " << path << " (run with TAVELIN_UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return;
  std::istringstream want(expected.str()), got(actual);
  for (int line = 1;; ++line) {
    std::string a, b;
    const bool more_wanted = static_cast<bool>(std::getline(want, a));
    const bool more_got = static_cast<bool>(std::getline(got, b));
    if (!more_wanted && !more_got) break;
    if (a != b) {
      ADD_FAILURE() << name << " line " << line << "\n want: " << a << "\n  got: " << b;
    }
  }
}

}  // namespace tavelin::testing
