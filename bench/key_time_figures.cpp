#include "key_time_figures.h"

#include <array>
#include <vector>

#include "key_scripts.h"
#include "session.h"
#include "stats.h"

namespace tavelin::bench {
namespace {

constexpr std::size_t kWarmUpKeys = 1000;
constexpr unsigned kSeed = 1998;

constexpr std::array<const char*, kKeyKinds> kKindNames = {
    "Up/Down in the brand menu", "column change (Left/Right)", "Enter: open a brand",
    "Up/Down in a browser", "Escape: back to the menu"};

class TimeObserver final : public ActionObserver {
 public:
  explicit TimeObserver(std::size_t keys) {
    for (auto& times : by_kind) times.reserve(keys);
    all.reserve(keys);
  }

  void finished(const ActionResult& result) override {
    if (result.action.kind != Action::Kind::key || ++seen_ <= kWarmUpKeys) return;
    const double us = static_cast<double>(result.took.count()) / 1000.0;
    all.push_back(us);
    by_kind[static_cast<std::size_t>(result.action.tag)].push_back(us);
  }

  std::vector<double> all;
  std::array<std::vector<double>, kKeyKinds> by_kind;

 private:
  std::size_t seen_ = 0;
};

std::vector<std::string> row(const std::string& what, const std::vector<double>& us) {
  return {what, std::to_string(us.size()), fixed(median(us), 1), fixed(percentile(us, 99), 1)};
}

}  // namespace

Table key_time_figures(std::size_t keys) {
  BrowsingMix source(kWarmUpKeys + keys, kSeed);
  TimeObserver observer(keys);
  run_session(source, observer);

  Table table("Processing time per key (in-process, steady_clock)",
              {"keys", "count", "median µs", "99th percentile µs"});
  table.add(row("all keys of the mix", observer.all));
  for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
    table.add(row(kKindNames[kind], observer.by_kind[kind]));
  }
  table.note(
      "from the key's bytes entering the key decoder, through the screen's work, to the end of "
      "the presenter's frame at the next wait; " +
      std::to_string(kWarmUpKeys) + " keys of warm-up not counted");
  table.note("a lone Escape's 25 ms of silence is given to the decoder at once, not waited for");
  return table;
}

}  // namespace tavelin::bench
