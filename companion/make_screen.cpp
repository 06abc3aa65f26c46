// Build tool: turns a readable screen source into a 4000-byte screen image.
//   tavelin_make_screen <source> <image>
// A fault in the source is reported as "<source>:<line>: error: ..." (the
// form editors and build logs link to), and no image is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "screen_image.h"
#include "screen_source.h"

namespace {

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

// Written beside the target and renamed over it, so that a failed or
// interrupted run never leaves a half-written image for the build to trust.
bool write_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tavelin_make_screen <source> <image>\n";
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string image_path = argv[2];
  std::string source;
  if (!read_file(source_path, source)) {
    std::cerr << source_path << ": error: cannot read the screen source\n";
    return 1;
  }
  try {
    const tavelin::Cells cells = tavelin::parse_screen_source(source);
    if (!write_file(image_path, tavelin::encode_image(cells))) {
      std::cerr << image_path << ": error: cannot write the screen image\n";
      return 1;
    }
  } catch (const tavelin::SourceError& e) {
    std::cerr << source_path << ':' << e.line() << ": error: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
