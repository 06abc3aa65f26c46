// TAVELIN's first screen, the brand menu as it first appears, taken from an
// in-process run of the real screens, and written out for the start-up peer
// so that it draws the same cells.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "screen/console.h"

namespace tavelin::bench {

// The cells of the brand menu's first picture.
Cells first_screen();

// The rows of `cells` as UTF-8 text, as a terminal shows them.
std::vector<std::string> screen_rows(const Cells& cells);

// The picture file the peer reads: 25 rows of UTF-8 text, then 25 rows of
// 80 attribute bytes in hexadecimal.
void write_picture(const Cells& cells, const std::filesystem::path& file);

}  // namespace tavelin::bench
