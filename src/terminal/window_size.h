// The size to draw for when the terminal reports none (a pseudo-terminal
// left at 0×0, as `ssh -tt` makes one for input that is no terminal, or a
// serial line): taken as curses takes it.
#pragma once

#include <string_view>

#include "terminal/term_size.h"

namespace tavelin {

inline constexpr TermSize kStandardSize{80, 25};

// The size stated by COLUMNS and LINES (`columns`, `lines`: their values,
// or empty where unset); 0 for either that is no positive number.
TermSize size_from_environment(std::string_view columns, std::string_view lines);

// Each of the reported size's columns and rows, or where it is 0, the
// environment's, or where that is 0 too, the terminal entry's but at least
// 80×25.
TermSize size_to_draw(TermSize reported, TermSize environment, TermSize entry);

}  // namespace tavelin
