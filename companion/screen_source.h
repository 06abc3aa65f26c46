// The readable source of a companion screen: a legend of colour keys, the
// picture as 25 lines of 80 UTF-8 characters, and the colours as 25 lines of
// 80 legend keys. README.md in this directory describes the format.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace tavelin {

// A fault in a screen source, at a 1-based line of it.
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// The cells the source describes. Throws SourceError at the first fault.
Cells parse_screen_source(std::string_view text);

}  // namespace tavelin
