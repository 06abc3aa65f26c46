// The data sheets: five brands value by value, every value in one of its
// forms, and the figures of the whole set.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalogue/catalogue.h"

namespace tavelin {
namespace {

struct KnownSheet {
  int column, row, model;
  DataSheet values;
};

// Every sheet of ALEKO, ALFA ROMEO, CHRYSLER, HONDA and PORSCHE, in full.
constexpr KnownSheet kFiveBrands[] = {
    {1, 1, 1, {"1600", "4   ", "78  ", "1070", "6.1 ", "9.4 "}},
    {1, 2, 1, {"1596", "4   ", "103 ", "1140", "6.1 ", "10.0"}},
    {1, 2, 2, {"1712", "4   ", "129 ", "1190", "6.3 ", "10.8"}},
    {1, 2, 3, {"1712", "4   ", "129 ", "1190", "6.3 ", "10.8"}},
    {1, 2, 4, {"1995", "4   ", "143 ", "1215", "6.3 ", "9.7 "}},
    {1, 2, 5, {"1995", "4   ", "190 ", "1390", "7.7 ", "12.3"}},
    {1, 2, 6, {"1995", "4   ", "146 ", "1380", "6.5 ", "9.7 "}},
    {1, 2, 7, {"1996", "6   ", "205 ", "1500", "7.1 ", "13.5"}},
    {1, 5, 1, {"5200", "8   ", "220 ", "1770", "----", "----"}},
    {1, 5, 2, {"4000", "6   ", "190 ", "1580", "----", "----"}},
    {1, 5, 3, {"3500", "6   ", "214 ", "1560", "----", "----"}},
    {1, 10, 1, {"1493", "4   ", "91  ", "970 ", "5.5 ", "8.9 "}},
    {1, 10, 2, {"1493", "4   ", "91  ", "1000", "5.6 ", "9.1 "}},
    {1, 10, 3, {"1500", "4   ", "91  ", "985 ", "5.5 ", "8.9 "}},
    {1, 10, 4, {"1500", "4   ", "91  ", "985 ", "5.5 ", "8.9 "}},
    {1, 10, 5, {"1500", "4   ", "91  ", "985 ", "5.5 ", "8.9 "}},
    {1, 10, 6, {"1500", "4   ", "91  ", "985 ", "5.5 ", "8.9 "}},
    {1, 10, 7, {"1500", "4   ", "91  ", "985 ", "5.5 ", "8.9 "}},
    {1, 10, 8, {"1600", "4   ", "130 ", "1020", "----", "----"}},
    {1, 10, 9, {"1600", "4   ", "130 ", "1020", "----", "----"}},
    {1, 10, 10, {"1600", "4   ", "130 ", "1020", "----", "----"}},
    {1, 10, 11, {"1600", "4   ", "130 ", "1020", "----", "----"}},
    {1, 10, 12, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 13, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 14, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 15, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 16, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 17, {"1500", "4   ", "91  ", "940 ", "5.4 ", "8.9 "}},
    {1, 10, 18, {"1600", "4   ", "130 ", "975 ", "5.8 ", "8.9 "}},
    {1, 10, 19, {"1600", "4   ", "130 ", "975 ", "5.8 ", "8.9 "}},
    {1, 10, 20, {"1600", "4   ", "160 ", "1105", "6.1 ", "9.2 "}},
    {1, 10, 21, {"1600", "4   ", "160 ", "1105", "6.1 ", "9.2 "}},
    {1, 10, 22, {"2000", "4   ", "135 ", "1245", "6.2 ", "----"}},
    {1, 10, 23, {"2000", "4   ", "135 ", "1245", "6.2 ", "----"}},
    {1, 10, 24, {"2000", "4   ", "133 ", "1220", "6.7 ", "10.8"}},
    {2, 11, 1, {"2990", "4   ", "240 ", "1370", "7.2 ", "14.8"}},
    {2, 11, 2, {"2990", "4   ", "240 ", "1370", "7.2 ", "14.8"}},
    {2, 11, 3, {"2990", "4   ", "240 ", "1370", "7.2 ", "14.8"}},
    {2, 11, 4, {"2990", "4   ", "240 ", "1400", "7.1 ", "14.6"}},
    {2, 11, 5, {"3557", "6   ", "250 ", "1350", "7.8 ", "17.1"}},
    {2, 11, 6, {"3557", "6   ", "250 ", "1380", "7.8 ", "17.1"}},
    {2, 11, 7, {"3557", "6   ", "250 ", "1350", "7.8 ", "17.1"}},
    {2, 11, 8, {"3557", "6   ", "250 ", "1380", "7.8 ", "17.1"}},
    {2, 11, 9, {"3557", "6   ", "250 ", "1350", "7.8 ", "17.1"}},
    {2, 11, 10, {"3557", "6   ", "250 ", "1450", "8.0 ", "17.9"}},
    {2, 11, 11, {"3557", "6   ", "250 ", "1450", "8.0 ", "17.9"}},
    {2, 11, 12, {"3258", "6   ", "320 ", "1470", "8.5 ", "21.0"}},
    {2, 11, 13, {"4898", "8   ", "330 ", "1580", "9.7 ", "21.9"}},
};

TEST(DataSheets, FiveBrandsHoldTheirSheetsValueByValue) {
  for (const KnownSheet& p : kFiveBrands) {
    const std::optional<DataSheet> sheet = data_sheet(p.column, p.row, p.model);
    ASSERT_TRUE(sheet.has_value()) << p.column << "/" << p.row << " model " << p.model;
    EXPECT_EQ(*sheet, p.values) << p.column << "/" << p.row << " model " << p.model;
  }
}

TEST(DataSheets, MercedesE280LongGivesOnlyItsEngine) {
  const std::optional<DataSheet> sheet = data_sheet(2, 6, 10);
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ((*sheet)[3], "----");
  EXPECT_EQ((*sheet)[4], "----");
  EXPECT_EQ((*sheet)[5], "----");
}

struct Keyed {
  int column, row, model;
  DataSheet sheet;
};

std::vector<Keyed> all_sheets() {
  std::vector<Keyed> sheets;
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      for (int model = 1; model <= listed_count(column, row); ++model) {
        sheets.push_back({column, row, model, data_sheet(column, row, model).value()});
      }
    }
  }
  return sheets;
}

int count_not_given(const std::vector<Keyed>& sheets, std::size_t value) {
  return static_cast<int>(std::count_if(sheets.begin(), sheets.end(),
                                        [&](const Keyed& k) { return k.sheet[value] == "----"; }));
}

TEST(DataSheets, TheWholeSetHasItsFigures) {
  const std::vector<Keyed> sheets = all_sheets();
  EXPECT_EQ(sheets.size(), 330u);
  EXPECT_EQ(count_not_given(sheets, 3), 9);
  EXPECT_EQ(count_not_given(sheets, 4), 13);
  EXPECT_EQ(count_not_given(sheets, 5), 115);

  std::set<DataSheet> different;
  std::map<DataSheet, std::set<std::pair<int, int>>> brands_of;
  std::map<std::tuple<int, int, DataSheet>, int> per_brand;
  for (const Keyed& k : sheets) {
    different.insert(k.sheet);
    brands_of[k.sheet].insert({k.column, k.row});
    ++per_brand[{k.column, k.row, k.sheet}];
  }
  EXPECT_EQ(different.size(), 253u);
  for (const auto& [sheet, brands] : brands_of) {
    EXPECT_EQ(brands.size(), 1u) << "a sheet shared across brands, displacement " << sheet[0];
  }
  int groups = 0;
  for (const auto& [key, size] : per_brand) {
    if (size < 2) continue;
    ++groups;
    EXPECT_LE(size, 6) << "brand " << std::get<0>(key) << "/" << std::get<1>(key);
  }
  EXPECT_EQ(groups, 52);
}

TEST(DataSheets, OnlySixDisplacementsHaveThreeDigits) {
  const std::set<std::tuple<int, int, int, std::string>> expected = {
      {3, 4, 4, "903 "}, {3, 4, 5, "903 "}, {3, 6, 1, "658 "},
      {3, 7, 1, "800 "}, {3, 7, 2, "993 "}, {3, 7, 3, "993 "}};
  std::set<std::tuple<int, int, int, std::string>> found;
  for (const Keyed& k : all_sheets()) {
    if (k.sheet[0].back() == ' ') found.insert({k.column, k.row, k.model, std::string(k.sheet[0])});
  }
  EXPECT_EQ(found, expected);
}

// A value against a pattern of its form: '9' stands for any digit, every
// other character for itself.
bool has_form(std::string_view value, std::string_view pattern) {
  if (value.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool digit = value[i] >= '0' && value[i] <= '9';
    if (pattern[i] == '9' ? !digit : value[i] != pattern[i]) return false;
  }
  return true;
}

// The forms of each value, written out to four characters; "----" is
// allowed for the weight and the two fuel figures only.
TEST(DataSheets, EveryValueHasOneOfItsForms) {
  const std::vector<std::vector<std::string_view>> kForms = {
      {"9999", "999 "},         {"3   ", "4   ", "5   ", "6   ", "8   "},
      {"99  ", "999 ", "99.9"}, {"9999", "999 ", "----"},
      {"9.9 ", "99.9", "----"}, {"9.9 ", "99.9", "99  ", "----"},
  };
  for (const Keyed& k : all_sheets()) {
    for (std::size_t i = 0; i < 6; ++i) {
      const auto& forms = kForms[i];
      EXPECT_TRUE(std::any_of(forms.begin(), forms.end(),
                              [&](std::string_view form) { return has_form(k.sheet[i], form); }))
          << k.column << "/" << k.row << " model " << k.model << " value " << i + 1 << " \""
          << k.sheet[i] << "\"";
    }
  }
}

TEST(DataSheets, TheTownFigureIsAboveThe90Figure) {
  for (const Keyed& k : all_sheets()) {
    if (k.sheet[4] == "----" || k.sheet[5] == "----") continue;
    EXPECT_GT(std::stod(std::string(k.sheet[5])), std::stod(std::string(k.sheet[4])))
        << k.column << "/" << k.row << " model " << k.model;
  }
}

}  // namespace
}  // namespace tavelin
