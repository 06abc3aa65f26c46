// TAVELIN's first screen, the brand menu as it first appears, taken from an
// in-process run of the real screens, and written out for the start-up peer
// so that it draws the same cells.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace tavelin::bench {

// The cells of the brand menu's first picture.
Cells first_screen();

// The bytes TAVELIN sends to show its first screen on a terminal of the
// entry `term` in a UTF-8 locale: its enter sequence, then the presenter's
// first frame of the brand menu, whole, at 80x25.
std::string first_screen_bytes(std::string_view term);

// The brand menu's first column with each of its entries highlighted in
// turn, from the first: the pictures Downs lead to from the first screen.
std::vector<Cells> menu_pictures();

// The rows of `cells` as UTF-8 text, as a terminal shows them.
std::vector<std::string> screen_rows(const Cells& cells);

// The picture file the peer reads: 25 rows of UTF-8 text, then 25 rows of
// 80 attribute bytes in hexadecimal.
void write_picture(const Cells& cells, const std::filesystem::path& file);
// Several pictures in one file, one after the other.
void write_pictures(const std::vector<Cells>& pictures, const std::filesystem::path& file);

}  // namespace tavelin::bench
