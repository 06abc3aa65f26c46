// The presenter: computes the bytes that make a terminal show the console
// model, sending only what differs from its record of what the terminal
// already shows. Pure: the console and the terminal's size go in, bytes come
// out; the caller writes them with one write.
#pragma once

#include <string>

#include "console.h"

namespace tavelin {

struct TermSize {
  int columns = 0;
  int rows = 0;
};

class Presenter {
 public:
  // The bytes that bring the terminal from its recorded state to the
  // console's cells, cursor and pending bells. Updates the record.
  std::string frame(const Console& console, TermSize size);
  // The terminal's cells, cursor and attribute are unknown (after an outside
  // command, a resume or a resize): the next frame repaints everything.
  void invalidate();
};

}  // namespace tavelin
