#include "terminal/window_size.h"

#include <charconv>

namespace tavelin {
namespace {

int positive_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0 ? value : 0;
}

int first_positive(int reported, int environment, int entry, int standard) {
  for (const int n : {reported, environment, entry}) {
    if (n > 0) return n;
  }
  return standard;
}

}  // namespace

TermSize size_from_environment(std::string_view columns, std::string_view lines) {
  return TermSize{positive_number(columns), positive_number(lines)};
}

TermSize size_to_draw(TermSize reported, TermSize environment, TermSize entry) {
  return TermSize{
      first_positive(reported.columns, environment.columns, entry.columns, kStandardSize.columns),
      first_positive(reported.rows, environment.rows, entry.rows, kStandardSize.rows)};
}

}  // namespace tavelin
