#include "screen_source.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "screen/cp857.h"

namespace tavelin {
namespace {

// The source's lines, without their line ends (LF or CR LF).
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  while (true) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return words;
    line.remove_prefix(start);
    const std::size_t end = line.find_first_of(" \t");
    words.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return words;
    line.remove_prefix(end);
  }
}

std::string utf8(char32_t ch) {
  std::string out;
  append_utf8_char(out, ch);
  return out;
}

// A character as a message names it: "'ğ' (U+011F)"; a control character
// only by its number, since it would not show.
std::string describe(char32_t ch) {
  std::array<char, 16> hex{};
  std::snprintf(hex.data(), hex.size(), "U+%04X", static_cast<unsigned>(ch));
  if (ch < 0x20 || ch == 0x7F) return hex.data();
  return "'" + utf8(ch) + "' (" + hex.data() + ")";
}

std::string column_prefix(std::size_t index) {
  return "column " + std::to_string(index + 1) + ": ";
}

// The characters of a line; a byte that is not valid UTF-8 is a fault.
std::u32string decode_line(std::string_view line, int line_number) {
  std::u32string chars;
  while (!line.empty()) {
    const Utf8Step step = decode_utf8(line);
    if (step.length == 0) {
      throw SourceError(line_number, column_prefix(chars.size()) + "not valid UTF-8");
    }
    chars.push_back(step.ch);
    line.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return chars;
}

std::optional<int> colour_number(std::string_view word) {
  int n = -1;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (error != std::errc{} || end != word.data() + word.size() || n < 0 || n > 15) {
    return std::nullopt;
  }
  return n;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(split_lines(text)) {}

  Cells run() {
    while (next_ < lines_.size()) directive();
    if (!picture_done_) throw SourceError(last_line(), "the source has no picture");
    if (!colours_done_) throw SourceError(last_line(), "the source has no colours");
    return cells_;
  }

 private:
  int line_number(std::size_t index) const { return static_cast<int>(index) + 1; }
  int last_line() const { return lines_.empty() ? 1 : line_number(lines_.size() - 1); }

  void directive() {
    const int number = line_number(next_);
    const std::vector<std::string_view> words = split_words(lines_[next_++]);
    if (words.empty() || words[0].front() == ';') return;
    if (words[0] == "colour") {
      legend_entry(words, number);
    } else if (words.size() == 1 && words[0] == "picture") {
      section(picture_done_, "picture", &Parser::picture_row, number);
    } else if (words.size() == 1 && words[0] == "colours") {
      section(colours_done_, "colours", &Parser::colour_row, number);
    } else {
      throw SourceError(number, "expected 'colour', 'picture' or 'colours', found '" +
                                    std::string(lines_[next_ - 1]) + "'");
    }
  }

  void legend_entry(const std::vector<std::string_view>& words, int number) {
    const bool shaped = words.size() == 4 && words[1].size() == 1 && words[1][0] > ' ' &&
                        static_cast<unsigned char>(words[1][0]) < 0x7F;
    const std::optional<int> background = shaped ? colour_number(words[2]) : std::nullopt;
    const std::optional<int> text = shaped ? colour_number(words[3]) : std::nullopt;
    if (!background || !text) {
      throw SourceError(number,
                        "a colour line is 'colour <key> <background> <text>': one ASCII key "
                        "character and two colour numbers 0 to 15");
    }
    auto& slot = legend_[static_cast<unsigned char>(words[1][0])];
    if (slot) throw SourceError(number, "colour key '" + std::string(words[1]) + "' given twice");
    slot = attribute(*background, *text);
  }

  using RowReader = void (Parser::*)(const std::u32string&, int row, int number);

  void section(bool& done, const std::string& name, RowReader read_row, int header) {
    if (done) throw SourceError(header, "a second " + name + " section");
    for (int row = 1; row <= kRows; ++row, ++next_) {
      if (next_ == lines_.size()) {
        throw SourceError(last_line(), "the " + name + " section ends after " +
                                           std::to_string(row - 1) + " of its 25 lines");
      }
      const int number = line_number(next_);
      const std::u32string chars = decode_line(lines_[next_], number);
      if (chars.size() != kColumns) {
        throw SourceError(number, name + " line has " + std::to_string(chars.size()) +
                                      " characters; every line needs 80");
      }
      (this->*read_row)(chars, row, number);
    }
    done = true;
  }

  void picture_row(const std::u32string& chars, int row, int number) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const int code = unicode_to_cp857(chars[i]);
      if (code < 0) {
        throw SourceError(number,
                          column_prefix(i) + describe(chars[i]) + " has no code page 857 code");
      }
      cell(row, i).code = static_cast<std::uint8_t>(code);
    }
  }

  void colour_row(const std::u32string& chars, int row, int number) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const std::optional<std::uint8_t> attr =
          chars[i] < legend_.size() ? legend_[chars[i]] : std::nullopt;
      if (!attr) {
        throw SourceError(number, column_prefix(i) + "unknown colour key " + describe(chars[i]));
      }
      cell(row, i).attr = *attr;
    }
  }

  Cell& cell(int row, std::size_t column_index) {
    return cells_[static_cast<std::size_t>(row - 1) * kColumns + column_index];
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  std::array<std::optional<std::uint8_t>, 128> legend_{};
  Cells cells_{};
  bool picture_done_ = false;
  bool colours_done_ = false;
};

}  // namespace

Cells parse_screen_source(std::string_view text) {
  return Parser(text).run();
}

}  // namespace tavelin
