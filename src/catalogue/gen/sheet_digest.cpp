#include "catalogue/gen/sheet_digest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

namespace tavelin::tablegen {
namespace {

constexpr std::array<std::string_view, kValueCount> kValueNames = {"cc", "cyl",     "hp",
                                                                   "kg", "90 km/h", "town"};

// A value in tenths ("1596" is 15960, "6.1" is 61); nothing for "----".
std::optional<long long> tenths(std::string_view stored) {
  const std::string_view value = stored.substr(0, stored.find(' '));
  if (value.empty() || value == kNotGiven) return std::nullopt;
  long long whole = 0;
  int decimals = -1;  // digits after the point, once one is seen
  for (const char c : value) {
    if (c == '.') {
      decimals = 0;
      continue;
    }
    whole = whole * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  return decimals == 1 ? whole : whole * 10;
}

// Tenths written back: whole figures without a point, the fuel figures with one.
std::string figure(long long value, bool with_tenth) {
  if (!with_tenth) return std::to_string(value / 10);
  return std::to_string(value / 10) + "." + std::to_string(value % 10);
}

struct Column {
  int given = 0;
  long long sum = 0, least = 0, most = 0;
};

Column column_of(const std::vector<DigestSheet>& sheets, std::size_t value) {
  Column column;
  for (const DigestSheet& sheet : sheets) {
    const std::optional<long long> v = tenths(sheet.values[value]);
    if (!v) continue;
    column.least = column.given == 0 ? *v : std::min(column.least, *v);
    column.most = column.given == 0 ? *v : std::max(column.most, *v);
    column.sum += *v;
    ++column.given;
  }
  return column;
}

std::string display_name(std::string_view stored) {
  return std::string(stored.substr(0, stored.find_last_not_of('.') + 1));
}

}  // namespace

std::string sheet_check(const DigestSheet& sheet) {
  std::uint32_t hash = 2166136261U;
  const auto add = [&](std::string_view text) {
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619U;
    }
    hash ^= '|';
    hash *= 16777619U;
  };
  add(sheet.name);
  for (const std::string& value : sheet.values) add(value);
  std::ostringstream text;
  text.width(8);
  text.fill('0');
  text << std::hex << hash;
  return text.str();
}

std::string sheet_digest(std::string_view brand, const std::vector<DigestSheet>& sheets) {
  std::ostringstream out;
  out << "# " << display_name(brand) << ": digest of the " << sheets.size()
      << " data sheets of the table beside it.\n"
         "# Written by the build target catalogue_digest; after a deliberate change to\n"
         "# the table, write it again and review the changed lines.\n\n"
         "| value   | given | sum    | least | most  |\n"
         "|---------|-------|--------|-------|-------|\n";
  for (std::size_t value = 0; value < kValueCount; ++value) {
    const Column c = column_of(sheets, value);
    const bool fuel = value >= static_cast<std::size_t>(Value::at_90);
    const auto shown = [&](long long v) {
      return c.given == 0 ? std::string("-") : figure(v, fuel);
    };
    char line[80];
    std::snprintf(line, sizeof line, "| %-7s | %5d | %6s | %5s | %5s |\n",
                  std::string(kValueNames[value]).c_str(), c.given, shown(c.sum).c_str(),
                  shown(c.least).c_str(), shown(c.most).c_str());
    out << line;
  }
  out << "\n| model | check    | name\n|-------|----------|-----\n";
  for (const DigestSheet& sheet : sheets) {
    char number[16];
    std::snprintf(number, sizeof number, "| %5d | ", sheet.model);
    out << number << sheet_check(sheet) << " | " << display_name(sheet.name) << "\n";
  }
  return out.str();
}

std::string digest_path(std::string_view table_path) {
  std::string path(table_path);
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0)
    path.resize(path.size() - 4);
  return path + ".digest";
}

}  // namespace tavelin::tablegen
