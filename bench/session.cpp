#include "session.h"

#include <utility>

#include "control/platform.h"
#include "control/program.h"
#include "screen/conio.h"
#include "screen/cp857.h"

namespace tavelin::bench {
namespace {

// A hard disk, all three companions present, and companion runs that return
// at once: what is measured is the program, not the shell.
class BenchPlatform final : public Platform {
 public:
  int getdisk() override { return 2; }
  bool findfirst(std::string_view) override { return true; }
  int run_program(const std::string&, const std::vector<std::string>&) override { return 0; }
  int biosmemory() override { return 640; }
  void printf(std::string_view text) override { console().write_keeping_colours(to_cells(text)); }
};

}  // namespace

void run_session(ActionSource& source, ActionObserver& observer, Capabilities caps) {
  BenchPlatform platform;
  BenchDevices devices(console(), source, observer, std::move(caps));
  set_platform(&platform);
  set_devices(&devices);
  try {
    tavelin_main();
  } catch (const SessionEnded&) {
    // The source had no more actions: the session is over.
  }
  set_devices(nullptr);
  set_platform(nullptr);
}

}  // namespace tavelin::bench
