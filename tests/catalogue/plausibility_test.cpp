// Rules that hold across the whole set of data sheets: the power a litre of
// displacement gives, the weight a displacement class has, the town figure
// against the figure at 90 km/h, the size of a cylinder, the fuel used at
// 90 km/h. A sheet outside a rule must be confirmed in the reviewed list of
// outliers beside the tables, with the reason it is right; a new outlier
// (often a typing slip) and a listed one that no longer stands out both fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/catalogue.h"

namespace tavelin {
namespace {

const std::filesystem::path kOutliers =
    std::filesystem::path(TAVELIN_CATALOGUE_DATA) / "plausibility-outliers.md";

std::optional<double> number(std::string_view stored) {
  if (stored == "----") return std::nullopt;
  return std::stod(std::string(stored));
}

std::string trimmed(std::string_view text, char fill = ' ') {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  text.remove_prefix(first);
  return std::string(text.substr(0, text.find_last_not_of(fill) + 1));
}

struct Sheet {
  std::string brand, name;
  int model;
  std::optional<double> cc, cylinders, hp, kg, at_90, in_town;
};

// Weight bounds for a class of displacement, up to `top` cc.
struct WeightClass {
  double top, least, most;
};
constexpr WeightClass kWeightClasses[] = {
    {1000, 600, 900}, {1400, 700, 1150}, {1800, 800, 1350}, {2500, 950, 1600}, {1e9, 1150, 2000}};

struct Rule {
  const char* id;
  const char* says;
  // The value that breaks the rule, in words; nothing when the sheet keeps it
  // (or lacks the values the rule needs).
  std::optional<std::string> (*broken)(const Sheet&);
};

std::string fixed(double value, int decimals = 2) {
  std::ostringstream text;
  text.precision(decimals);
  text << std::fixed << value;
  return text.str();
}

const Rule kRules[] = {
    {"power", "40 to 100 hp per litre of displacement",
     [](const Sheet& s) -> std::optional<std::string> {
       if (!s.cc || !s.hp) return std::nullopt;
       const double per_litre = *s.hp / *s.cc * 1000;
       if (per_litre >= 40 && per_litre <= 100) return std::nullopt;
       return fixed(per_litre) + " hp per litre";
     }},
    {"weight", "a weight within its displacement class",
     [](const Sheet& s) -> std::optional<std::string> {
       if (!s.cc || !s.kg) return std::nullopt;
       for (const WeightClass& c : kWeightClasses) {
         if (*s.cc > c.top) continue;
         if (*s.kg >= c.least && *s.kg <= c.most) return std::nullopt;
         return fixed(*s.kg, 0) + " kg, the class's range " + fixed(c.least, 0) + " to " +
                fixed(c.most, 0);
       }
       return std::nullopt;
     }},
    {"town", "the town figure 1.2 to 2.2 times the figure at 90 km/h",
     [](const Sheet& s) -> std::optional<std::string> {
       if (!s.at_90 || !s.in_town) return std::nullopt;
       const double ratio = *s.in_town / *s.at_90;
       if (ratio >= 1.2 && ratio <= 2.2) return std::nullopt;
       return fixed(ratio) + " times";
     }},
    {"cylinder", "150 to 700 cc per cylinder",
     [](const Sheet& s) -> std::optional<std::string> {
       if (!s.cc || !s.cylinders) return std::nullopt;
       const double each = *s.cc / *s.cylinders;
       if (each >= 150 && each <= 700) return std::nullopt;
       return fixed(each, 0) + " cc per cylinder";
     }},
    {"fuel", "4 to 10 l per 100 km at 90 km/h",
     [](const Sheet& s) -> std::optional<std::string> {
       if (!s.at_90 || (*s.at_90 >= 4 && *s.at_90 <= 10)) return std::nullopt;
       return fixed(*s.at_90, 1) + " l";
     }},
};

std::vector<Sheet> all_sheets() {
  std::vector<Sheet> sheets;
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      for (int model = 1; model <= listed_count(column, row); ++model) {
        const DataSheet v = data_sheet(column, row, model).value();
        sheets.push_back({trimmed(menu[column][row][0], '.'),
                          trimmed(menu[column][row][model], '.'), model, number(v[0]), number(v[1]),
                          number(v[2]), number(v[3]), number(v[4]), number(v[5])});
      }
    }
  }
  return sheets;
}

using Key = std::tuple<std::string, std::string, int>;  // rule, brand, model

struct Confirmed {
  std::string name, reason;
};

// The rows of the reviewed list: | rule | brand | model | name | reason |.
std::map<Key, Confirmed> confirmed_outliers() {
  std::ifstream in(kOutliers);
  std::map<Key, Confirmed> listed;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
    if (cells.size() != 6 || !cells[0].empty()) continue;
    if (cells[3].empty() || cells[3].find_first_not_of("0123456789") != std::string::npos) continue;
    listed[{cells[1], cells[2], std::stoi(cells[3])}] = {cells[4], cells[5]};
  }
  return listed;
}

TEST(Plausibility, EveryOutlierOfTheWholeSetIsConfirmed) {
  doldur();
  const std::map<Key, Confirmed> listed = confirmed_outliers();
  ASSERT_FALSE(listed.empty()) << "no outliers read from " << kOutliers;
  std::map<Key, bool> seen;
  for (const Sheet& sheet : all_sheets()) {
    for (const Rule& rule : kRules) {
      const std::optional<std::string> broken = rule.broken(sheet);
      if (!broken) continue;
      const Key key{rule.id, sheet.brand, sheet.model};
      const auto entry = listed.find(key);
      EXPECT_TRUE(entry != listed.end())
          << sheet.brand << " model " << sheet.model << " (" << sheet.name << "): " << *broken
          << ", outside the rule \"" << rule.id << "\" (" << rule.says
          << "): a typing slip in its table, or an outlier to confirm in " << kOutliers.filename();
      if (entry == listed.end()) continue;
      seen[key] = true;
      EXPECT_EQ(entry->second.name, sheet.name) << "the list names another model";
      EXPECT_FALSE(entry->second.reason.empty())
          << sheet.brand << " model " << sheet.model << ": no reason given";
    }
  }
  for (const auto& [key, entry] : listed) {
    EXPECT_TRUE(seen.count(key)) << std::get<1>(key) << " model " << std::get<2>(key) << " ("
                                 << entry.name << ") is listed as an outlier of \""
                                 << std::get<0>(key) << "\" but keeps that rule";
  }
}

}  // namespace
}  // namespace tavelin
