// The rules that a single text of the catalogue tables keeps: its width in
// screen cells, its dot fill, the characters it may use, and the written forms
// of the six data-sheet values. Each check gives the problem in words, or an
// empty string when the text keeps the rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavelin::tablegen {

// The number of characters (code points) of a UTF-8 text, which is the
// number of screen cells it takes; nothing when the bytes are not UTF-8.
std::optional<int> character_count(std::string_view text);

// The text in double quotes, as the problem messages name a text.
std::string quoted(std::string_view text);

// A name is printable ASCII or the dotless "ı". The per-cent sign is refused
// because the screens write every text as the format of a formatted write,
// and '|' because it separates the cells of a table row.
std::string character_problem(std::string_view text);

// A name of exactly `width` characters: the name itself, then dots up to the
// width. The name itself may contain dots ("A.ROMEO") but not end in a space.
std::string name_problem(std::string_view text, int width);

// The six values of a data sheet, in the order the model browser shows them.
enum class Value { displacement, cylinders, power, weight, at_90, in_town };
inline constexpr int kValueCount = 6;

// Checks one value as a table writes it, without its fill spaces, against
// the forms its place allows; "----" stands for a value not given.
std::string value_problem(Value kind, std::string_view text);

// A fuel figure ("6.1", "10.9", "10") in tenths of a litre; nothing for
// "----" or a text of another form.
std::optional<int> fuel_tenths(std::string_view text);

// The stored four-character form: the value filled with spaces on the right.
std::string padded_value(std::string_view text);

inline constexpr std::string_view kNotGiven = "----";

}  // namespace tavelin::tablegen
