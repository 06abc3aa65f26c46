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

// A compiled program that ends at once: what is left to time is TAVELIN's
// own start-up and one process start.
void write_instant_viewer(const fs::path& file) {
  for (const char* candidate : {"/bin/true", "/usr/bin/true"}) {
    if (fs::exists(candidate)) {
      fs::copy_file(candidate, file);
      fs::permissions(file, fs::perms::owner_all);
      return;
    }
  }
  throw std::runtime_error("no true(1) to stand in for an instant viewer");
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
      write_instant_viewer(path_ / "tav2.dat");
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
