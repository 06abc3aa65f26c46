// The companion screen image: the 80×25 text screen as 4000 bytes, for each
// cell row by row its code page 857 character byte followed by its PC
// attribute byte, as the PC's text-mode video memory holds it.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace tavelin {

inline constexpr std::size_t kImageBytes = std::size_t{2} * kColumns * kRows;

// A screen image file that cannot be shown. The message names the file.
class ImageFileError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string encode_image(const Cells& cells);
// The cells of an image, or nothing when `bytes` is not exactly one image.
std::optional<Cells> decode_image(std::string_view bytes);

// Reads and decodes the image file at `path`. Throws ImageFileError when it
// is missing, unreadable or not exactly kImageBytes long.
Cells load_image(const std::string& path);

}  // namespace tavelin
