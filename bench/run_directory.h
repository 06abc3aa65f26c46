// A temporary directory to start the real program in, holding copies of its
// companion files; removed with everything in it when the object goes.
#pragma once

#include <filesystem>

namespace tavelin::bench {

class RunDirectory {
 public:
  enum class Viewer {
    real,     // the built tav2.dat, which shows the title screen
    instant,  // a tav2.dat that ends at once: start-up without the title
  };

  // `companions` is the build's directory of tav1.dat, tav2.dat, tav3.dat.
  RunDirectory(const std::filesystem::path& companions, Viewer viewer);
  ~RunDirectory();
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavelin::bench
