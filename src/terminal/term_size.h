// A terminal's size in character cells.
#pragma once

namespace tavelin {

struct TermSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TermSize&, const TermSize&) = default;
};

}  // namespace tavelin
