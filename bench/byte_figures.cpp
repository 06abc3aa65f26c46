#include "byte_figures.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "key_scripts.h"
#include "lower_bound.h"
#include "session.h"

namespace tavelin::bench {
namespace {

enum Figure {
  kNone,
  kFirstScreen,
  kClockTick,
  kMenuDown,
  kColumnChange,
  kOpenBrand,
  kBrowserDown,
  kLeaveBrowser,
  kFigures
};

constexpr std::array<const char*, kFigures> kFigureNames = {
    "",
    "first screen (brand menu)",
    "one clock tick in the menu",
    "one Down in the brand menu",
    "one column change (Right)",
    "Enter: open a 25-model brand (%)",
    "one Down in a 25-model browser (%)",
    "Escape: back to the brand menu",
};

struct Brand {
  int column, row;
};

// The first brand whose browser lists a full 25 models.
Brand full_brand() {
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      if (listed_count(column, row) == 25) return {column, row};
    }
  }
  throw std::runtime_error("no brand lists 25 models");
}

// The brand's name as the menu shows it, without the dots that fill it out.
std::string brand_name(Brand brand) {
  std::string name = menu[brand.column][brand.row][0];
  name.erase(name.find_last_not_of('.') + 1);
  return name;
}

// The figure's name, with the brand in place of %.
std::string figure_name(int figure, const std::string& brand) {
  std::string name = kFigureNames[static_cast<std::size_t>(figure)];
  if (const auto at = name.find('%'); at != std::string::npos) name.replace(at, 1, brand);
  return name;
}

Action key(std::string_view bytes, Figure figure = kNone) {
  return Action{Action::Kind::key, bytes, figure};
}

// From the first screen: a tick, Down, Right, then the way to a 25-model
// brand, Enter, Down in its browser and Escape.
std::vector<Action> script() {
  using namespace keys;
  std::vector<Action> actions = {
      Action{Action::Kind::tick, {}, kClockTick},
      key(kDown, kMenuDown),
      key(kRight, kColumnChange),
  };
  int column = 2, row = 2;  // where the highlight now stands
  const Brand target = full_brand();
  for (; column < target.column; ++column) actions.push_back(key(kRight));
  for (; column > target.column; --column) actions.push_back(key(kLeft));
  for (; row != target.row; row = row % kBrandRows + 1) actions.push_back(key(kDown));
  actions.push_back(key(kEnter, kOpenBrand));
  actions.push_back(key(kDown, kBrowserDown));
  actions.push_back(key(kEscape, kLeaveBrowser));
  return actions;
}

class ByteObserver final : public ActionObserver {
 public:
  struct Measured {
    std::size_t actual = 0;
    std::size_t bound = 0;
    bool seen = false;
  };

  void finished(const ActionResult& result) override {
    // Every action moves the colour the bound carries, measured or not.
    const std::size_t bound =
        bound_.bytes(result.before, result.after, {result.cursor_column, result.cursor_row});
    const int figure = result.action.kind == Action::Kind::start ? kFirstScreen : result.action.tag;
    if (figure != kNone) measured[static_cast<std::size_t>(figure)] = {result.bytes, bound, true};
  }

  std::array<Measured, kFigures> measured{};

 private:
  LowerBound bound_;
};

}  // namespace

Table byte_figures() {
  ScriptedActions source(script());
  ByteObserver observer;
  run_session(source, observer);

  Table table("Bytes written to the terminal (80x25, in-process: real screens and presenter)",
              {"action", "bytes", "lower bound", "ratio"});
  const std::string brand = brand_name(full_brand());
  for (int figure = kFirstScreen; figure < kFigures; ++figure) {
    const auto& m = observer.measured[static_cast<std::size_t>(figure)];
    const std::string name = figure_name(figure, brand);
    if (!m.seen) throw std::runtime_error("not reached: " + name);
    const std::string ratio =
        m.bound == 0 ? "-" : fixed(static_cast<double>(m.actual) / static_cast<double>(m.bound), 2);
    table.add({name, std::to_string(m.actual), std::to_string(m.bound), ratio});
  }
  table.note(
      "lower bound, painting row by row: the changed cells' UTF-8 text + one CSI row;col H per "
      "run of changed cells (none where the cursor already stands; a same-colour gap rewritten "
      "where that is shorter) + per colour change along the runs one CSI m with the colours that "
      "change");
  table.note("first screen: the terminal's picture is unknown, so every cell counts as changed");
  return table;
}

}  // namespace tavelin::bench
