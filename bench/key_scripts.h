// The keys of the bench sessions, as the bytes an xterm-compatible terminal
// sends for them, and the sources that play them.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "bench_devices.h"
#include "typed_keys.h"

namespace tavelin::bench {

// Plays a fixed list of actions once.
class ScriptedActions final : public ActionSource {
 public:
  explicit ScriptedActions(std::vector<Action> actions) : actions_(std::move(actions)) {}
  std::optional<Action> next() override;

 private:
  std::vector<Action> actions_;
  std::size_t played_ = 0;
};

// What a key of the browsing mix does; the tag of its action.
enum class KeyKind { menu_move, column_change, open_brand, browser_move, leave_browser };
inline constexpr int kKeyKinds = 5;

// Someone browsing the catalogue: in the brand menu mostly Up and Down,
// column changes and now and then Enter; in a browser mostly Up and Down,
// then Escape back to the menu. Never Escape in the menu, which would end the
// program. The same seed gives the same keys.
class BrowsingMix final : public ActionSource {
 public:
  BrowsingMix(std::size_t keys, unsigned seed) : left_(keys), random_(seed) {}
  std::optional<Action> next() override;

 private:
  Action in_menu();
  Action in_browser();
  int percent() { return static_cast<int>(random_() % 100); }

  std::size_t left_;
  std::minstd_rand random_;
  bool in_browser_ = false;
  int column_ = 1;  // the menu's brand column; every menu entry starts in 1
};

// Enter then Escape, `trips` times: the brand menu to the first brand's
// browser and back.
class BackAndForth final : public ActionSource {
 public:
  explicit BackAndForth(std::size_t trips) : left_(2 * trips) {}
  std::optional<Action> next() override;

 private:
  std::size_t left_;
};

}  // namespace tavelin::bench
