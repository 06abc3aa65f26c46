// What TAVELIN sends its terminal for each of a list of keys typed one at a
// time from its first screen: worked out in-process by the real screens and
// presenter, with the xterm-256color entry in one colour mode, for the key
// floor to write back as it reads the same keys.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavelin::bench {

struct KeyAnswers {
  std::string first_screen;
  std::vector<std::string> keys;  // the answer to each key, in order
};

// With `pc_colours`, in the PC's colours as the entry sends them by default
// (the nearest fixed entries of 256), else in the terminal's own 16.
KeyAnswers key_answers(const std::vector<std::string_view>& keys, bool pc_colours);

// The file the floor reads: per answer a line "KEY-BYTES ANSWER-BYTES" and
// the answer's bytes, the first screen first (of no key).
void write_key_answers(const KeyAnswers& answers, const std::vector<std::string_view>& keys,
                       const std::filesystem::path& file);

}  // namespace tavelin::bench
