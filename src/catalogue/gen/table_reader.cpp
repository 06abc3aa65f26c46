#include "catalogue/gen/table_reader.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tavelin::tablegen {
namespace {

constexpr std::array<std::string_view, 2 + kValueCount> kTitles = {
    "model", "name", "cc", "cyl", "hp", "kg", "90 km/h", "town"};
constexpr std::array<Value, kValueCount> kValues = {Value::displacement, Value::cylinders,
                                                    Value::power,        Value::weight,
                                                    Value::at_90,        Value::in_town};
constexpr std::array<std::string_view, 4> kKeys = {"brand", "column", "row", "listed"};
enum KeyIndex : std::size_t { kBrandKey, kColumnKey, kRowKey, kListedKey };

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The cells of "| a | b |", trimmed; nothing when the line does not end in '|'.
std::optional<std::vector<std::string_view>> cells_of(std::string_view line) {
  line = trimmed(line);
  if (line.size() < 2 || line.back() != '|') return std::nullopt;
  line = line.substr(1, line.size() - 2);
  std::vector<std::string_view> cells;
  for (std::size_t start = 0;;) {
    const std::size_t bar = line.find('|', start);
    cells.push_back(trimmed(line.substr(start, bar - start)));
    if (bar == std::string_view::npos) return cells;
    start = bar + 1;
  }
}

bool is_separator(const std::vector<std::string_view>& cells) {
  for (std::string_view cell : cells) {
    if (cell.empty() || cell.find_first_not_of("-:") != std::string_view::npos) return false;
  }
  return true;
}

std::string file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string position_prefix(int column, int row) {
  return std::to_string(column) + (row < 10 ? "-0" : "-") + std::to_string(row) + "-";
}

class Reader {
 public:
  explicit Reader(std::string_view file) { result_.table.file = std::string(file); }

  void line(int number, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (trimmed(text).empty() || text.front() == '#') return;
    if (trimmed(text).front() == '|') {
      table_line(number, text);
    } else {
      header_line(number, text);
    }
  }

  ReadResult finish(int last_line) {
    if (stage_ == Stage::header) {
      check_header(last_line);
      problem(last_line, "the file has no model table");
    } else if (table().models.empty()) {
      problem(last_line, "the model table has no rows");
    } else if (header_complete() && static_cast<int>(table().models.size()) < table().listed) {
      problem(key_lines_[kListedKey], "the header lists " + std::to_string(table().listed) +
                                          " models but the table stores " +
                                          std::to_string(table().models.size()));
    }
    return std::move(result_);
  }

 private:
  enum class Stage { header, titles, separator, rows };

  BrandTable& table() { return result_.table; }
  void problem(int line, std::string message) {
    result_.problems.push_back({line, std::move(message)});
  }
  bool header_complete() const {
    return std::find(key_lines_.begin(), key_lines_.end(), 0) == key_lines_.end();
  }

  void header_line(int number, std::string_view text) {
    if (stage_ != Stage::header) {
      problem(number, "only table rows may follow the model table's title row");
      return;
    }
    const std::size_t gap = text.find(' ');
    const std::string_view key = text.substr(0, gap);
    const std::string_view value = gap == std::string_view::npos ? "" : trimmed(text.substr(gap));
    const auto* known = std::find(kKeys.begin(), kKeys.end(), key);
    if (known == kKeys.end()) {
      problem(number,
              quoted(key) + " is not a header line (brand, column, row, listed) or a table row");
      return;
    }
    int& seen_at = key_lines_[static_cast<std::size_t>(known - kKeys.begin())];
    if (seen_at != 0) {
      problem(number,
              std::string("the ").append(quoted(key)).append(" line is already given on line ") +
                  std::to_string(seen_at));
      return;
    }
    seen_at = number;
    if (key == "brand") {
      table().name = std::string(value);
    } else {
      header_number(number, key, value);
    }
  }

  std::string missing_keys() const {
    std::string missing;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (key_lines_[i] != 0) continue;
      missing += ' ';
      missing += quoted(kKeys[i]);
    }
    return missing;
  }

  void header_number(int number, std::string_view key, std::string_view value) {
    const std::optional<int> n = whole_number(value);
    const int high = key == "column" ? 3 : key == "row" ? 11 : kMaxListed;
    if (!n || *n < 1 || *n > high) {
      problem(number, std::string(key) + " must be a number from 1 to " + std::to_string(high));
      return;
    }
    (key == "column" ? table().column : key == "row" ? table().row : table().listed) = *n;
  }

  // Checked when the table begins: the brand name's width and the file name
  // depend on the column and row, which may be given after the name.
  void check_header(int line) {
    if (!header_complete()) {
      problem(line, "the header lacks its" + missing_keys() + " line");
      return;
    }
    if (table().column == 0 || table().row == 0) return;
    const int width = brand_name_width(table().column);
    if (std::string p = name_problem(table().name, width); !p.empty()) {
      problem(key_lines_[kBrandKey], "brand name " + p);
    }
    const std::string prefix = position_prefix(table().column, table().row);
    if (file_name_of(table().file).rfind(prefix, 0) != 0) {
      problem(key_lines_[kColumnKey], "the file name must begin with \"" + prefix +
                                          "\" for column " + std::to_string(table().column) +
                                          ", row " + std::to_string(table().row));
    }
  }

  void table_line(int number, std::string_view text) {
    const std::optional<std::vector<std::string_view>> cells = cells_of(text);
    if (!cells) {
      problem(number, "a table row must begin and end with '|'");
      return;
    }
    switch (stage_) {
      case Stage::header:
        check_header(number);
        stage_ = Stage::titles;
        [[fallthrough]];
      case Stage::titles:
        check_titles(number, *cells);
        stage_ = Stage::separator;
        return;
      case Stage::separator:
        if (!is_separator(*cells)) problem(number, "expected the row of dashes below the titles");
        stage_ = Stage::rows;
        return;
      case Stage::rows:
        model_row(number, *cells);
        return;
    }
  }

  void check_titles(int number, const std::vector<std::string_view>& cells) {
    if (std::equal(cells.begin(), cells.end(), kTitles.begin(), kTitles.end())) return;
    std::string expected;
    for (std::string_view title : kTitles) expected += "| " + std::string(title) + " ";
    problem(number, "the title row must be \"" + expected + "|\"");
  }

  void model_row(int number, const std::vector<std::string_view>& cells) {
    if (cells.size() != 2 && cells.size() != kTitles.size()) {
      problem(number, "a model row has 2 cells (a model not listed) or 8 (a listed model), not " +
                          std::to_string(cells.size()));
      return;
    }
    ModelRow row;
    row.slot = slot_of(number, cells[0]);
    const std::string label = "model " + std::string(cells[0]) + ": ";
    row.name = std::string(cells[1]);
    if (std::string p = name_problem(row.name, kModelNameWidth); !p.empty()) {
      problem(number, label + "name " + p);
    }
    if (cells.size() == kTitles.size()) row.sheet = sheet_of(number, label, cells);
    check_listing(number, label, row);
    table().models.push_back(std::move(row));
  }

  int slot_of(int number, std::string_view cell) {
    const int expected = static_cast<int>(table().models.size()) + 1;
    const std::optional<int> slot = whole_number(cell);
    if (!slot || *slot != expected) {
      problem(number, "expected model " + std::to_string(expected) + ", found \"" +
                          std::string(cell) + "\" (models run 1, 2, 3, ... without a gap)");
    } else if (*slot > kMaxModels) {
      problem(number, "a brand stores at most " + std::to_string(kMaxModels) + " models");
    }
    return expected;
  }

  SheetValues sheet_of(int number, const std::string& label,
                       const std::vector<std::string_view>& cells) {
    SheetValues sheet;
    for (std::size_t i = 0; i < kValueCount; ++i) {
      const std::string_view value = cells[i + 2];
      if (std::string p = value_problem(kValues[i], value); !p.empty()) {
        std::string message = label;
        problem(number, message.append(kTitles[i + 2]).append(" ").append(p));
      }
      sheet[i] = padded_value(value);
    }
    const std::optional<int> at_90 = fuel_tenths(cells[6]);
    const std::optional<int> in_town = fuel_tenths(cells[7]);
    if (at_90 && in_town && *in_town <= *at_90) {
      problem(number, label + "the town figure " + std::string(cells[7]) +
                          " must be above the 90 km/h figure " + std::string(cells[6]));
    }
    return sheet;
  }

  void check_listing(int number, const std::string& label, const ModelRow& row) {
    const int listed = table().listed;
    if (listed == 0) return;
    if (row.sheet && row.slot > listed) {
      problem(number, label + "has values, but the brand lists only " + std::to_string(listed) +
                          " models; a model beyond the listed count has no data sheet");
    } else if (!row.sheet && row.slot <= listed) {
      problem(number,
              label + "is listed (listed " + std::to_string(listed) + ") and needs its six values");
    }
  }

  ReadResult result_;
  Stage stage_ = Stage::header;
  std::array<int, kKeys.size()> key_lines_ = {};  // where each key was given; 0 not yet
};

}  // namespace

int brand_name_width(int column) {
  return column == 2 ? 13 : 10;
}

ReadResult read_brand_table(std::string_view file, std::string_view text) {
  Reader reader(file);
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    reader.line(++number, text.substr(start, end - start));
    start = end + 1;
  }
  return reader.finish(number == 0 ? 1 : number);
}

}  // namespace tavelin::tablegen
