#include "memory_figures.h"

#include <malloc.h>

#include "key_scripts.h"
#include "session.h"

namespace tavelin::bench {
namespace {

constexpr std::size_t kWarmUpTrips = 1000;

MemoryReading read_memory() {
  const struct mallinfo2 heap = ::mallinfo2();
  return {heap.uordblks + heap.hblkhd, resident_memory(0).now_kb};
}

// Reads the memory when the warm-up's last Escape and the last trip's
// Escape have finished; nothing is kept per action.
class MemoryObserver final : public ActionObserver {
 public:
  explicit MemoryObserver(std::size_t trips) : last_key_(2 * (kWarmUpTrips + trips)) {}

  void finished(const ActionResult& result) override {
    if (result.action.kind != Action::Kind::key) return;
    ++keys_;
    if (keys_ == 2 * kWarmUpTrips) before = read_memory();
    if (keys_ == last_key_) after = read_memory();
  }

  MemoryReading before, after;

 private:
  std::size_t keys_ = 0;
  std::size_t last_key_;
};

}  // namespace

InProcessMemory in_process_memory(std::size_t trips) {
  BackAndForth source(kWarmUpTrips + trips);
  MemoryObserver observer(trips);
  run_session(source, observer);
  return {kWarmUpTrips, trips, observer.before, observer.after};
}

}  // namespace tavelin::bench
