// A table of figures, printed as aligned text or as Markdown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavelin::bench {

class Table {
 public:
  Table(std::string title, std::vector<std::string> header)
      : title_(std::move(title)), header_(std::move(header)) {}

  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // A line of explanation printed under the table.
  void note(std::string text) { notes_.push_back(std::move(text)); }

  void print(std::ostream& out, bool markdown) const;

 private:
  void print_text(std::ostream& out) const;
  void print_markdown(std::ostream& out) const;

  std::string title_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> notes_;
};

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

}  // namespace tavelin::bench
