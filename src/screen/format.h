// The expansion of the console's formatted write: a printf-like format with
// typed arguments, giving cell codes. The arguments carry their own types, so
// a format that names more or other arguments than are passed cannot read
// memory it was not given: a directive without an argument stays as written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavelin {

class FormatArg {
 public:
  enum class Kind { number, text };
  FormatArg(int n) : kind_(Kind::number), number_(n) {}       // NOLINT: implicit on purpose
  FormatArg(long n) : kind_(Kind::number), number_(n) {}      // NOLINT
  FormatArg(unsigned n) : kind_(Kind::number), number_(n) {}  // NOLINT
  FormatArg(char c) : kind_(Kind::number), number_(static_cast<unsigned char>(c)) {}  // NOLINT
  FormatArg(std::uint8_t c) : kind_(Kind::number), number_(c) {}                      // NOLINT
  FormatArg(std::string_view s) : kind_(Kind::text), text_(s) {}                      // NOLINT
  FormatArg(const char* s) : kind_(Kind::text), text_(s ? s : "(null)") {}            // NOLINT
  FormatArg(const std::string& s) : kind_(Kind::text), text_(s) {}                    // NOLINT

  Kind kind() const { return kind_; }
  long long number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long number_ = 0;
  std::string_view text_;
};

// Supports %d %i %u %x %X %c %s %% with the flags '-' and '0', a width and a
// precision; length modifiers (h, l, ll) are accepted and ignored. Literal
// text and %s texts go through to_cells (UTF-8 or code page 857 bytes); %c
// gives its number's low byte as a cell code unchanged.
std::basic_string<std::uint8_t> format_cells(std::string_view format,
                                             std::initializer_list<FormatArg> args);

}  // namespace tavelin
