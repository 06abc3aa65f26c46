/*
 * Judges one table text at a time and turns fuel figures and values into their stored forms. The
 * small predicates at the top answer yes or no about digits and decimal points, and the public
 * checks turn a refusal into words. A value goes through form_of, which says whether it may be
 * absent and how to describe it, and has_form, which tests its characters; the two switches must
 * agree when a form changes. A name passes the character check before its width and dot fill are
 * looked at. No state is kept between calls.
 */
#include "catalogue/gen/text_rules.h"

#include <algorithm>
#include <array>

#include "screen/cp857.h"

namespace tavelin::tablegen {
namespace {

constexpr char32_t kDotlessI = 0x0131;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The empty test is needed because all_of is true for an empty range.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// "D.D" or "DD.D".
bool is_decimal_figure(std::string_view text) {
  if (text.size() != 3 && text.size() != 4) return false;
  // The point is always second from the end: index 1 in "6.1", index 2 in "10.9". The size test
  // above keeps this subtraction from wrapping.
  const std::size_t point = text.size() - 2;
  return text[point] == '.' && all_digits(text.substr(0, point)) && is_digit(text.back());
}

// "DD.D", the decimal form of a power figure.
bool is_decimal_power(std::string_view text) {
  return text.size() == 4 && is_decimal_figure(text);
}

bool has_digits(std::string_view text, std::size_t low, std::size_t high) {
  return all_digits(text) && text.size() >= low && text.size() <= high;
}

// The description completes the sentence "... is not ..." in value_problem, so it starts with an
// article and has no full stop.
struct Form {
  bool may_be_missing;
  const char* description;
};

Form form_of(Value kind) {
  switch (kind) {
    case Value::displacement:
      return {false, "a displacement (three or four digits)"};
    case Value::cylinders:
      return {false, "a number of cylinders (3, 4, 5, 6 or 8)"};
    case Value::power:
      return {false, "a power figure (two or three digits, or two digits, a point and a digit)"};
    case Value::weight:
      return {true, "a weight (three or four digits)"};
    case Value::at_90:
      return {true, "a fuel figure (one or two digits, a point and a digit)"};
    case Value::in_town:
      return {true, "a town figure (one or two digits, a point and a digit, or two digits)"};
  }
  return {false, ""};
}

bool has_form(Value kind, std::string_view text) {
  switch (kind) {
    case Value::displacement:
    case Value::weight:
      return has_digits(text, 3, 4);
    case Value::cylinders:
      // The size is tested first, so text[0] is never read from an empty text.
      return text.size() == 1 && std::string_view("34568").find(text[0]) != std::string_view::npos;
    case Value::power:
      return has_digits(text, 2, 3) || is_decimal_power(text);
    case Value::at_90:
      return is_decimal_figure(text);
    case Value::in_town:
      return is_decimal_figure(text) || has_digits(text, 2, 2);
  }
  return false;
}

}  // namespace

// Built by appending: g++ 12 at -O3 warns a falsely overlapping copy
// (-Wrestrict) on the `"\"" + std::string(text)` form.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

std::optional<int> character_count(std::string_view text) {
  int count = 0;
  while (!text.empty()) {
    const Utf8Step d = decode_utf8(text);
    // A zero length must end the loop: removing nothing from the text would repeat the same step
    // forever.
    if (d.length == 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(d.length));
    ++count;
  }
  return count;
}

std::string character_problem(std::string_view text) {
  while (!text.empty()) {
    const Utf8Step d = decode_utf8(text);
    if (d.length == 0) return "is not valid UTF-8";
    if (d.ch == '%') return "contains '%', which a formatted write would take as a directive";
    if (d.ch == '|') return "contains '|', which separates table cells";
    const bool printable_ascii = d.ch >= 0x20 && d.ch < 0x7F;
    if (!printable_ascii && d.ch != kDotlessI) {
      return "contains a character other than printable ASCII and the dotless \"\u0131\"";
    }
    text.remove_prefix(static_cast<std::size_t>(d.length));
  }
  return {};
}

std::string name_problem(std::string_view text, int width) {
  if (std::string chars = character_problem(text); !chars.empty())
    return quoted(text) + " " + chars;
  // The dereference relies on character_problem having decoded the whole text just before.
  const int count = *character_count(text);
  if (count != width) {
    return quoted(text) + " is " + std::to_string(count) + " characters wide, not " +
           std::to_string(width);
  }
  const std::size_t last = text.find_last_not_of('.');
  // Also catches an empty text when the width is 0, so front() below always has a character.
  if (last == std::string_view::npos) return quoted(text) + " has no name before its dots";
  if (text[last] == ' ') return quoted(text) + " has a space before its dot fill";
  if (text.front() == ' ') return quoted(text) + " begins with a space";
  return {};
}

std::string value_problem(Value kind, std::string_view text) {
  const Form form = form_of(kind);
  if (text == kNotGiven) {
    if (form.may_be_missing) return {};
    return "must be given (only the weight and the fuel figures may be \"----\")";
  }
  if (has_form(kind, text)) return {};
  return quoted(text) + " is not " + form.description;
}

std::optional<int> fuel_tenths(std::string_view text) {
  // Whole litres: "10" gives 100. Below, "6.1" gives 6 * 10 + 1 = 61.
  if (has_digits(text, 2, 2)) return std::stoi(std::string(text)) * 10;
  if (!is_decimal_figure(text)) return std::nullopt;
  const std::size_t point = text.size() - 2;
  return std::stoi(std::string(text.substr(0, point))) * 10 + (text.back() - '0');
}

std::string padded_value(std::string_view text) {
  std::string value(text);
  // Without the test, the unsigned subtraction would wrap for a longer text. "103" gains one
  // space; four characters or more stay unchanged.
  if (value.size() < 4) value.append(4 - value.size(), ' ');
  return value;
}

}  // namespace tavelin::tablegen
