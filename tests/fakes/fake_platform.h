// A platform for in-process tests: the drive and the files are set by the
// test, the programs run and standard output are recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "control/platform.h"
#include "screen/conio.h"
#include "screen/cp857.h"

namespace tavelin::testing {

class FakePlatform : public Platform {
 public:
  int getdisk() override {
    calls.push_back("getdisk");
    return drive;
  }
  bool findfirst(std::string_view name) override {
    calls.push_back("findfirst " + std::string(name));
    return files.count(std::string(name)) != 0;
  }
  int run_program(const std::string& path, const std::vector<std::string>& argv) override {
    std::string call = "run " + path;
    for (const std::string& word : argv) call += " [" + word + "]";
    calls.push_back(call);
    return program_result;
  }
  int biosmemory() override { return 640; }
  void printf(std::string_view text) override {
    if (stdout_is_console) {
      console().write_keeping_colours(to_cells(text));
    } else {
      redirected += text;
    }
  }

  // The programs run, as "path [argv0] [argv1] ...".
  std::vector<std::string> programs_run() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      if (c.starts_with("run ")) out.push_back(c.substr(4));
    }
    return out;
  }

  int drive = 2;
  std::set<std::string> files{"tav1.dat", "tav2.dat", "tav3.dat"};
  int program_result = 0;
  bool stdout_is_console = true;
  std::string redirected;
  std::vector<std::string> calls;
};

}  // namespace tavelin::testing
