#include "screen/format.h"

#include <charconv>
#include <cstddef>

#include "screen/cp857.h"

namespace tavelin {
namespace {

struct Directive {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

using CellString = std::basic_string<std::uint8_t>;

// Parses the directive after a '%'; returns the bytes read, or 0 when the
// text is not a directive this formatter knows.
std::size_t parse_directive(std::string_view s, Directive& d) {
  std::size_t i = 0;
  for (; i < s.size() && (s[i] == '-' || s[i] == '0' || s[i] == '+' || s[i] == ' '); ++i) {
    if (s[i] == '-') d.left = true;
    if (s[i] == '0') d.zero = true;
  }
  auto digits = [&](int& value) {
    value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (value < 1000) value = value * 10 + (s[i] - '0');  // widths past 1000 are clamped
    }
  };
  digits(d.width);
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits(d.precision);
  }
  while (i < s.size() && (s[i] == 'h' || s[i] == 'l')) ++i;
  if (i >= s.size()) return 0;
  d.conversion = s[i];
  switch (d.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 's':
    case '%':
      return i + 1;
    default:
      return 0;
  }
}

CellString number_text(const Directive& d, long long n) {
  char buffer[32];
  const int base = (d.conversion == 'x' || d.conversion == 'X') ? 16 : 10;
  unsigned long long magnitude = 0;
  bool negative = false;
  if (d.conversion == 'u' || base == 16) {
    magnitude = static_cast<unsigned int>(n);  // as printf reads an unsigned int
  } else {
    negative = n < 0;
    magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  }
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  (void)ec;
  CellString digits(buffer, end);
  if (d.conversion == 'X') {
    for (auto& c : digits) c = static_cast<std::uint8_t>(c >= 'a' ? c - 32 : c);
  }
  if (d.precision >= 0 && static_cast<int>(digits.size()) < d.precision) {
    digits.insert(0, static_cast<std::size_t>(d.precision) - digits.size(), '0');
  }
  if (d.zero && !d.left && d.precision < 0) {
    const int room = d.width - static_cast<int>(digits.size()) - (negative ? 1 : 0);
    if (room > 0) digits.insert(0, static_cast<std::size_t>(room), '0');
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

CellString expand(const Directive& d, const FormatArg& arg) {
  switch (d.conversion) {
    case 'c':
      if (arg.kind() == FormatArg::Kind::number) {
        return CellString(1, static_cast<std::uint8_t>(arg.number()));
      }
      return to_cells(arg.text()).substr(0, 1);
    case 's': {
      if (arg.kind() == FormatArg::Kind::number) return number_text(Directive{}, arg.number());
      CellString text = to_cells(arg.text());
      if (d.precision >= 0 && static_cast<std::size_t>(d.precision) < text.size()) {
        text.resize(static_cast<std::size_t>(d.precision));
      }
      return text;
    }
    default:
      if (arg.kind() == FormatArg::Kind::text) return to_cells(arg.text());
      return number_text(d, arg.number());
  }
}

void pad(CellString& out, const Directive& d, const CellString& field) {
  const int room = d.width - static_cast<int>(field.size());
  if (room > 0 && !d.left) out.append(static_cast<std::size_t>(room), ' ');
  out += field;
  if (room > 0 && d.left) out.append(static_cast<std::size_t>(room), ' ');
}

}  // namespace

CellString format_cells(std::string_view format, std::initializer_list<FormatArg> args) {
  CellString out;
  const FormatArg* next = args.begin();
  std::size_t literal_start = 0;
  std::size_t i = 0;
  auto flush_literal = [&](std::size_t end) {
    out += to_cells(format.substr(literal_start, end - literal_start));
  };
  while (i < format.size()) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    Directive d;
    const std::size_t length = parse_directive(format.substr(i + 1), d);
    const bool wants_argument = length != 0 && d.conversion != '%';
    if (length == 0 || (wants_argument && next == args.end())) {
      ++i;  // not a directive, or no argument left: the text stays as written
      continue;
    }
    flush_literal(i);
    if (d.conversion == '%') {
      out.push_back('%');
    } else {
      pad(out, d, expand(d, *next++));
    }
    i += 1 + length;
    literal_start = i;
  }
  flush_literal(format.size());
  return out;
}

}  // namespace tavelin
