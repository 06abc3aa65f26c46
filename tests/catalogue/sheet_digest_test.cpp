// Every brand's data sheets against the digest kept beside its table: a
// changed value, name or model count that was not written into the digest on
// purpose fails here, with the brand and the model named.
#include "catalogue/gen/sheet_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;
using tablegen::DigestSheet;

const fs::path kDataDirectory = TAVELIN_CATALOGUE_DATA;

// The digest file of brand (column, row): its name begins "1-04-".
std::optional<fs::path> digest_file(int column, int row) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%d-%02d-", column, row);
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDirectory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".digest") return entry.path();
  }
  return std::nullopt;
}

std::vector<DigestSheet> built_sheets(int column, int row) {
  std::vector<DigestSheet> sheets;
  for (int model = 1; model <= listed_count(column, row); ++model) {
    const DataSheet sheet = data_sheet(column, row, model).value();
    DigestSheet digest{model, menu[column][row][model], {}};
    for (std::size_t i = 0; i < sheet.size(); ++i) digest.values[i] = std::string(sheet[i]);
    sheets.push_back(digest);
  }
  return sheets;
}

// A digest split into its model lines (by model number) and the rest.
struct DigestLines {
  std::vector<std::string> summary;
  std::map<int, std::string> models;
};

DigestLines lines_of(const std::string& text) {
  DigestLines lines;
  std::istringstream in(text);
  bool in_models = false;  // below the heading of the models' table
  for (std::string line; std::getline(in, line);) {
    in_models = in_models || line.rfind("| model ", 0) == 0;
    int model = 0;
    if (in_models && std::sscanf(line.c_str(), "| %d |", &model) == 1) {
      lines.models[model] = line;
    } else {
      lines.summary.push_back(line);
    }
  }
  return lines;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SheetDigest, EveryBrandsSheetsMatchTheDigestBesideItsTable) {
  doldur();
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      std::string brand = menu[column][row][0];
      brand.erase(brand.find_last_not_of('.') + 1);
      SCOPED_TRACE(brand);
      const std::optional<fs::path> file = digest_file(column, row);
      ASSERT_TRUE(file) << "no digest for " << brand << " in " << kDataDirectory;
      const std::vector<DigestSheet> sheets = built_sheets(column, row);
      const DigestLines kept = lines_of(file_text(*file));
      const DigestLines built = lines_of(tablegen::sheet_digest(brand, sheets));
      for (const DigestSheet& sheet : sheets) {
        const auto line = kept.models.find(sheet.model);
        EXPECT_TRUE(line != kept.models.end() && line->second == built.models.at(sheet.model))
            << brand << " model " << sheet.model << " ("
            << sheet.name.substr(0, sheet.name.find_last_not_of('.') + 1)
            << "): its sheet differs from " << file->filename()
            << "\n  digest: " << (line == kept.models.end() ? "(no line)" : line->second)
            << "\n  catalogue: " << built.models.at(sheet.model);
      }
      EXPECT_EQ(kept.models.size(), sheets.size())
          << brand << ": " << file->filename() << " has lines for models the catalogue lacks";
      for (std::size_t i = 0; i < std::max(kept.summary.size(), built.summary.size()); ++i) {
        const auto line = [&](const std::vector<std::string>& lines) {
          return i < lines.size() ? lines[i] : "(no line)";
        };
        EXPECT_EQ(line(kept.summary), line(built.summary))
            << brand << ": line " << i + 1 << " of " << file->filename();
      }
    }
  }
}

// The check changes with any one character of a sheet, so a planted change
// cannot slip through it.
TEST(SheetDigest, TheCheckChangesWithEveryValueAndTheName) {
  const DigestSheet sheet{
      3, "3.16iA......................", {"1596", "4   ", "102 ", "1270", "6.6 ", "----"}};
  const std::string check = tablegen::sheet_check(sheet);
  EXPECT_EQ(check.size(), 8u);
  DigestSheet renamed = sheet;
  renamed.name[0] = '5';
  EXPECT_NE(tablegen::sheet_check(renamed), check);
  for (std::size_t i = 0; i < sheet.values.size(); ++i) {
    SCOPED_TRACE("value " + std::to_string(i + 1));
    DigestSheet changed = sheet;
    changed.values[i][0] = changed.values[i][0] == '1' ? '2' : '1';
    EXPECT_NE(tablegen::sheet_check(changed), check);
    std::swap(changed.values[i], changed.values[(i + 1) % sheet.values.size()]);
    EXPECT_NE(tablegen::sheet_check(changed), check);
  }
}

TEST(SheetDigest, TheSummaryGivesCountSumAndRangeOfEachValue) {
  const std::vector<DigestSheet> sheets = {
      {1, "A...", {"1596", "4   ", "102 ", "1185", "5.9 ", "----"}},
      {2, "B...", {"903 ", "4   ", "44  ", "----", "10.1", "12  "}},
  };
  const std::string digest = tablegen::sheet_digest("X.........", sheets);
  EXPECT_NE(digest.find("| cc      |     2 |   2499 |   903 |  1596 |"), std::string::npos)
      << digest;
  EXPECT_NE(digest.find("| kg      |     1 |   1185 |  1185 |  1185 |"), std::string::npos)
      << digest;
  EXPECT_NE(digest.find("| 90 km/h |     2 |   16.0 |   5.9 |  10.1 |"), std::string::npos)
      << digest;
  EXPECT_NE(digest.find("| town    |     1 |   12.0 |  12.0 |  12.0 |"), std::string::npos)
      << digest;
  EXPECT_NE(digest.find("|     2 | " + tablegen::sheet_check(sheets[1]) + " | B\n"),
            std::string::npos)
      << digest;
  EXPECT_EQ(tablegen::digest_path("data/1-04-bmw.txt"), "data/1-04-bmw.digest");
}

}  // namespace
}  // namespace tavelin
