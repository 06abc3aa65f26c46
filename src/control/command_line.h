// The command line: GNU-style options that are answered without a terminal.
#pragma once

#include <optional>
#include <string>

#include "terminal/charset.h"

namespace tavelin {

// Acts on --help, --version and --list (and -h, -V, -l), and on a command
// line it cannot use (usage on standard error), in the user's language.
// Returns the exit status when the command line has been answered here, or
// nothing when the program is to run on the terminal, which is when there
// are no arguments.
std::optional<int> serve_command_line(int argc, char** argv);

// The catalogue as tab-separated lines: a header line, then one line per
// listed model with the brand, the model and the six data-sheet values. The
// names lose their dot fill and the values their space fill; a value not
// given is an empty field. The texts are written in `charset`: the dotless ı
// as that set has it, or as a plain i where it lacks it.
std::string catalogue_listing(const Charset& charset);

}  // namespace tavelin
