// The platform services on a POSIX system, with outside programs run through
// the terminal so that it is handed back in its normal mode meanwhile.
#pragma once

#include "control/platform.h"
#include "system/posix_services.h"
#include "tty/terminal.h"

namespace tavelin {

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(Terminal& terminal) : terminal_(terminal) {}
  int getdisk() override { return current_drive(); }
  bool findfirst(std::string_view name) override { return ordinary_file_exists(name); }
  int run_program(const std::string& path, const std::vector<std::string>& argv) override {
    return terminal_.run_program(path, argv);
  }
  int biosmemory() override { return 640; }
  void printf(std::string_view text) override;

 private:
  Terminal& terminal_;
};

}  // namespace tavelin
