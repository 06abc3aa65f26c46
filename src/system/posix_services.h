// Drive and file look-ups on a POSIX system.
#pragma once

#include <string_view>

namespace tavelin {

// The current drive: 0 or 1 when the current directory lies on a floppy
// disk device (A:, B:), otherwise 2 (C:).
int current_drive();
// Whether `name` is an ordinary file (not a directory, device or socket).
bool ordinary_file_exists(std::string_view name);

}  // namespace tavelin
