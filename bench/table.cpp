#include "table.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace tavelin::bench {
namespace {

// Characters as the reader counts them: UTF-8 continuation bytes add none.
std::size_t shown_width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void pad(std::ostream& out, const std::string& text, std::size_t width) {
  out << text << std::string(width - shown_width(text), ' ');
}

}  // namespace

void Table::print(std::ostream& out, bool markdown) const {
  if (markdown) {
    print_markdown(out);
  } else {
    print_text(out);
  }
}

void Table::print_text(std::ostream& out) const {
  std::vector<std::size_t> widths(header_.size(), 0);
  auto widen = [&](const std::vector<std::string>& row) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], shown_width(row[i]));
    }
  };
  widen(header_);
  for (const auto& row : rows_) widen(row);

  auto line = [&](const std::vector<std::string>& row) {
    out << "  ";
    for (std::size_t i = 0; i < widths.size(); ++i) {
      pad(out, i < row.size() ? row[i] : "", widths[i]);
      out << (i + 1 < widths.size() ? "  " : "\n");
    }
  };
  out << title_ << '\n';
  line(header_);
  std::size_t total = 0;
  for (std::size_t w : widths) total += w + 2;
  out << "  " << std::string(total - 2, '-') << '\n';
  for (const auto& row : rows_) line(row);
  for (const auto& text : notes_) out << "  " << text << '\n';
  out << '\n';
}

void Table::print_markdown(std::ostream& out) const {
  auto line = [&](const std::vector<std::string>& row) {
    out << '|';
    for (std::size_t i = 0; i < header_.size(); ++i) {
      out << ' ' << (i < row.size() ? row[i] : "") << " |";
    }
    out << '\n';
  };
  out << "**" << title_ << "**\n\n";
  line(header_);
  out << '|';
  for (std::size_t i = 0; i < header_.size(); ++i) out << (i == 0 ? "---|" : "---:|");
  out << '\n';
  for (const auto& row : rows_) line(row);
  if (!notes_.empty()) out << '\n';
  for (const auto& text : notes_) out << text << "  \n";
  out << '\n';
}

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

}  // namespace tavelin::bench
