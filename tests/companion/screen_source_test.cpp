#include "screen_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavelin {
namespace {

// A tiny source: two colour keys, a picture of spaces with a few characters
// in row 1 and the bottom-right cell, the colours to match.
//   line 1 comment, 2–3 legend, 4 "picture", 5–29 picture rows 1–25,
//   30 "colours", 31–55 colour rows 1–25.
constexpr int kPictureRow1 = 5;
constexpr int kColoursRow1 = 31;

std::vector<std::string> fixture() {
  std::vector<std::string> lines = {"; tiny screen", "colour a 0 7", "colour R 12 15", "picture"};
  lines.push_back("Aı█╔ş" + std::string(kColumns - 5, ' '));
  for (int row = 2; row < kRows; ++row) lines.push_back(std::string(kColumns, ' '));
  lines.push_back(std::string(kColumns - 1, ' ') + "Z");
  lines.push_back("colours");
  lines.push_back("aRRRR" + std::string(kColumns - 5, 'a'));
  for (int row = 2; row < kRows; ++row) lines.push_back(std::string(kColumns, 'a'));
  lines.push_back(std::string(kColumns - 1, 'a') + "R");
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const Cell& at(const Cells& cells, int x, int y) {
  return cells[(y - 1) * kColumns + (x - 1)];
}

TEST(ScreenSource, PutsEachCharacterAndColourInItsCell) {
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
    const Cells cells = parse_screen_source(joined(fixture(), end));
    const Cell grey{' ', 0x07};
    EXPECT_EQ(at(cells, 1, 1), (Cell{'A', 0x07}));
    EXPECT_EQ(at(cells, 2, 1), (Cell{0x8D, 0x4F}));  // ı; background 12 keeps its low bits: red
    EXPECT_EQ(at(cells, 3, 1), (Cell{0xDB, 0x4F}));  // █
    EXPECT_EQ(at(cells, 4, 1), (Cell{0xC9, 0x4F}));  // ╔
    EXPECT_EQ(at(cells, 5, 1), (Cell{0x9F, 0x4F}));  // ş
    EXPECT_EQ(at(cells, 6, 1), grey);
    EXPECT_EQ(at(cells, 1, 2), grey);
    EXPECT_EQ(at(cells, 79, 25), grey);
    EXPECT_EQ(at(cells, 80, 25), (Cell{'Z', 0x4F}));
  }
}

TEST(ScreenSource, SectionsMayComeInEitherOrder) {
  std::vector<std::string> lines = fixture();
  std::vector<std::string> swapped(lines.begin(), lines.begin() + kPictureRow1 - 2);
  swapped.insert(swapped.end(), lines.begin() + kColoursRow1 - 2, lines.end());
  swapped.insert(swapped.end(), lines.begin() + kPictureRow1 - 2, lines.begin() + kColoursRow1 - 2);
  EXPECT_EQ(parse_screen_source(joined(swapped)), parse_screen_source(joined(lines)));
}

struct Fault {
  const char* what;
  std::function<void(std::vector<std::string>&)> change;
  int line;
  const char* message;
};

void set(std::vector<std::string>& lines, int line, const std::string& text) {
  lines[static_cast<std::size_t>(line - 1)] = text;
}

TEST(ScreenSource, NamesTheLineOfEachFault) {
  const int row7 = kPictureRow1 + 6;
  const int colours9 = kColoursRow1 + 8;
  const std::vector<Fault> faults = {
      {"short picture line", [&](auto& l) { set(l, row7, std::string(79, ' ')); }, row7,
       "picture line has 79 characters; every line needs 80"},
      {"long picture line", [&](auto& l) { set(l, row7, std::string(81, ' ')); }, row7,
       "has 81 characters"},
      {"stripped trailing space", [&](auto& l) { set(l, kPictureRow1, "Aı█╔ş"); }, kPictureRow1,
       "has 5 characters"},
      {"character outside the code page",
       [&](auto& l) { set(l, row7, "ab€" + std::string(77, ' ')); }, row7,
       "column 3: '€' (U+20AC) has no code page 857 code"},
      {"control character", [&](auto& l) { set(l, row7, "\t" + std::string(79, ' ')); }, row7,
       "column 1: U+0009 has no code page 857 code"},
      {"bytes that are not UTF-8", [&](auto& l) { set(l, row7, "xy\xFF" + std::string(77, ' ')); },
       row7, "column 3: not valid UTF-8"},
      {"unknown colour key", [&](auto& l) { set(l, colours9, "aaz" + std::string(77, 'a')); },
       colours9, "column 3: unknown colour key 'z'"},
      {"short colours line", [&](auto& l) { set(l, colours9, std::string(60, 'a')); }, colours9,
       "colours line has 60 characters"},
      {"colour number out of range", [](auto& l) { set(l, 3, "colour R 16 15"); }, 3,
       "colour numbers 0 to 15"},
      {"key of two characters", [](auto& l) { set(l, 3, "colour RR 4 15"); }, 3,
       "one ASCII key character"},
      {"missing colour number", [](auto& l) { set(l, 3, "colour R 4"); }, 3,
       "'colour <key> <background> <text>'"},
      {"key given twice", [](auto& l) { set(l, 3, "colour a 1 2"); }, 3,
       "colour key 'a' given twice"},
      {"unknown line", [](auto& l) { set(l, 1, "palette"); }, 1,
       "expected 'colour', 'picture' or 'colours', found 'palette'"},
      {"picture cut short", [](auto& l) { l.resize(kPictureRow1 + 9); }, kPictureRow1 + 9,
       "the picture section ends after 10 of its 25 lines"},
      {"no colours", [](auto& l) { l.resize(kColoursRow1 - 2); }, kColoursRow1 - 2,
       "the source has no colours"},
      {"second picture", [](auto& l) { l.push_back("picture"); }, kColoursRow1 + 25,
       "a second picture section"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    std::vector<std::string> lines = fixture();
    fault.change(lines);
    try {
      parse_screen_source(joined(lines));
      ADD_FAILURE() << "no fault reported";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line(), fault.line);
      EXPECT_NE(std::string(e.what()).find(fault.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScreenSource, KeysMustBeGivenBeforeTheColours) {
  std::vector<std::string> lines = fixture();
  lines.erase(lines.begin() + 2);  // "colour R 12 15" moves to the end
  lines.push_back("colour R 12 15");
  try {
    parse_screen_source(joined(lines));
    ADD_FAILURE() << "no fault reported";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.line(), kColoursRow1 - 1);
    EXPECT_NE(std::string(e.what()).find("unknown colour key 'R'"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavelin
