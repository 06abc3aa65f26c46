// The checks of the brand tables: a table that breaks one rule gives one
// problem, on the line that breaks it; a sound table reads back as written.
#include "catalogue/gen/table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/gen/catalogue_check.h"

namespace tavelin::tablegen {
namespace {

// A sound table, line by line: two models, the first listed.
const std::vector<std::string> kSound = {
    "# AUDi: two models, one listed.",                                                // 1
    "brand   AUDi......",                                                             // 2
    "column  1",                                                                      // 3
    "row     3",                                                                      // 4
    "listed  1",                                                                      // 5
    "",                                                                               // 6
    "| model | name | cc | cyl | hp | kg | 90 km/h | town |",                         // 7
    "|---|---|---|---|---|---|---|---|",                                              // 8
    "|     1 | AUDi 80 1.6 Lim............. | 1595 | 4 | 101 | 1190 | 6.0 | 10.4 |",  // 9
    "|     2 | AUDi 80 2.0E Lim............ |",                                       // 10
};

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(TableReader, ASoundTableReadsBackAsWritten) {
  const ReadResult result = read_brand_table("data/1-03-audi.txt", text_of(kSound));
  EXPECT_TRUE(result.problems.empty());
  const BrandTable& t = result.table;
  EXPECT_EQ(t.name, "AUDi......");
  EXPECT_EQ(t.column, 1);
  EXPECT_EQ(t.row, 3);
  EXPECT_EQ(t.listed, 1);
  ASSERT_EQ(t.models.size(), 2u);
  EXPECT_EQ(t.models[1].name, "AUDi 80 2.0E Lim............");
  ASSERT_TRUE(t.models[0].sheet.has_value());
  EXPECT_EQ(*t.models[0].sheet, (SheetValues{"1595", "4   ", "101 ", "1190", "6.0 ", "10.4"}));
  EXPECT_FALSE(t.models[1].sheet.has_value());
}

struct BrokenTable {
  const char* rule;
  std::vector<std::pair<int, std::string>> edits;  // line number, its new text
  int line;                                        // where the problem is reported
  const char* message;                             // a part of its message
  const char* file = "data/1-03-audi.txt";
};

std::string model_row(const std::string& values) {
  return "|     1 | AUDi 80 1.6 Lim............. | " + values + " |";
}

const BrokenTable kBroken[] = {
    {"brand width", {{2, "brand   AUDi....."}}, 2, "9 characters wide, not 10"},
    {"column 2 width",
     {{2, "brand   AUDi......"}, {3, "column  2"}},
     2,
     "not 13",
     "data/2-03-audi.txt"},
    {"brand fill", {{2, "brand   AUDi ....."}}, 2, "space before its dot fill"},
    {"file name", {}, 3, "must begin with \"1-03-\"", "data/1-3-audi.txt"},
    {"header key twice", {{6, "column  1"}}, 6, "already given on line 3"},
    {"header key unknown", {{6, "rows    3"}}, 6, "\"rows\" is not a header line"},
    {"header key missing", {{4, "# (no row)"}}, 7, "lacks its \"row\" line"},
    {"listed range", {{5, "listed  26"}}, 5, "from 1 to 25"},
    {"titles", {{7, "| model | name | cc | cyl | hp | kg | town | 90 km/h |"}}, 7, "title row"},
    {"name width", {{10, "|     2 | AUDi 80 2.0E Lim........... |"}}, 10, "27 characters wide"},
    {"name fill", {{10, "|     2 | AUDi 80 2.0E Lim ........... |"}}, 10, "space before"},
    {"per-cent", {{10, "|     2 | AUDi 80 2.0E 100%........... |"}}, 10, "'%'"},
    {"other letter", {{10, "|     2 | AUDi 80 2.0E \xC3\xA7............... |"}}, 10, "ASCII"},
    {"bad UTF-8", {{10, "|     2 | AUDi 80 2.0E \xC4............... |"}}, 10, "not valid UTF-8"},
    {"slot gap", {{10, "|     3 | AUDi 80 2.0E Lim............ |"}}, 10, "expected model 2"},
    {"cell count", {{10, "|     2 | AUDi 80 2.0E Lim............ | 1984 |"}}, 10, "not 3"},
    {"cc not given", {{9, model_row("---- | 4 | 101 | 1190 | 6.0 | 10.4")}}, 9, "must be given"},
    {"cc form", {{9, model_row("15950 | 4 | 101 | 1190 | 6.0 | 10.4")}}, 9, "cc \"15950\""},
    {"cylinders", {{9, model_row("1595 | 7 | 101 | 1190 | 6.0 | 10.4")}}, 9, "cylinders"},
    {"power form", {{9, model_row("1595 | 4 | 1O1 | 1190 | 6.0 | 10.4")}}, 9, "power figure"},
    {"power given", {{9, model_row("1595 | 4 | ---- | 1190 | 6.0 | 10.4")}}, 9, "must be given"},
    {"weight form", {{9, model_row("1595 | 4 | 101 | 95 | 6.0 | 10.4")}}, 9, "kg \"95\""},
    {"90 form", {{9, model_row("1595 | 4 | 101 | 1190 | 6 | 10.4")}}, 9, "90 km/h \"6\""},
    {"town form", {{9, model_row("1595 | 4 | 101 | 1190 | 6.0 | 9")}}, 9, "town \"9\""},
    {"town above 90", {{9, model_row("1595 | 4 | 101 | 1190 | 6.0 | 6.0")}}, 9, "must be above"},
    {"listed needs values", {{5, "listed  2"}}, 10, "needs its six values"},
    {"unlisted has none",
     {{10, "|     2 | AUDi 80 2.0E Lim............ | 1984 | 4 | 115 | 1230 | 6.3 | 10.9 |"}},
     10,
     "lists only 1"},
    {"listed above stored", {{5, "listed  2"}, {10, "# (no second model)"}}, 5, "stores 1"},
    {"no table", {{7, ""}, {8, ""}, {9, ""}, {10, ""}}, 10, "no model table"},
};

TEST(TableReader, EachBrokenRuleIsReportedOnceOnItsLine) {
  for (const BrokenTable& broken : kBroken) {
    SCOPED_TRACE(broken.rule);
    std::vector<std::string> lines = kSound;
    for (const auto& [line, text] : broken.edits) lines[static_cast<std::size_t>(line - 1)] = text;
    const ReadResult result = read_brand_table(broken.file, text_of(lines));
    ASSERT_EQ(result.problems.size(), 1u)
        << (result.problems.empty() ? "" : result.problems[0].message);
    EXPECT_EQ(result.problems[0].line, broken.line);
    EXPECT_NE(result.problems[0].message.find(broken.message), std::string::npos)
        << result.problems[0].message;
  }
}

TEST(CatalogueCheck, EveryPlaceHoldsOneBrand) {
  std::vector<BrandTable> tables;
  for (int column = 1; column <= kColumns; ++column) {
    for (int row = 1; row <= kRows; ++row) {
      // Appended: g++ 12 at -O3 reports a false -Wrestrict on "t" + string.
      std::string name = "t";
      name += std::to_string(column);
      name += std::to_string(row);
      tables.push_back({name, "", column, row, 1, {}});
    }
  }
  EXPECT_TRUE(placement_problems(tables).empty());
  tables.back().row = 1;  // column 3 row 11 moves onto column 3 row 1
  const std::vector<std::string> problems = placement_problems(tables);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "t311: column 3, row 1 is already taken by t31");
  EXPECT_EQ(problems[1], "no brand table for column 3, row 11");
}

}  // namespace
}  // namespace tavelin::tablegen
