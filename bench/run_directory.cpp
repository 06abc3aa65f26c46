#include "run_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tavelin::bench {
namespace fs = std::filesystem;

namespace {

fs::path make_temporary_directory() {
  std::string pattern = (fs::temp_directory_path() / "tavelin-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory");
  }
  return pattern;
}

}  // namespace

RunDirectory::RunDirectory(const fs::path& companions, Viewer viewer)
    : path_(make_temporary_directory()) {
  try {
    for (const char* name : {"tav1.dat", "tav3.dat"}) {
      fs::copy_file(companions / name, path_ / name);
    }
    if (viewer == Viewer::real) {
      fs::copy_file(companions / "tav2.dat", path_ / "tav2.dat");
    } else {
      fs::copy_file(TAVELIN_INSTANT_VIEWER, path_ / "tav2.dat");
    }
  } catch (...) {
    fs::remove_all(path_);
    throw;
  }
}

RunDirectory::~RunDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace tavelin::bench
