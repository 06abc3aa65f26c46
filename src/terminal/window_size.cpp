#include "terminal/window_size.h"

#include <algorithm>
#include <charconv>

namespace tavelin {
namespace {

int positive_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0 ? value : 0;
}

// The entry's size is what the terminal had when the entry was written
// (80×24 for every emulator's): no less than the screen is taken from it,
// or a terminal that reports nothing would only ever show the notice.
int first_positive(int reported, int environment, int entry, int standard) {
  for (const int n : {reported, environment}) {
    if (n > 0) return n;
  }
  return std::max(entry, standard);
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
