#include "byte_figures.h"

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "key_scripts.h"
#include "lower_bound.h"
#include "session.h"
#include "terminal/capabilities.h"
#include "tty/terminfo.h"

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
    std::size_t absolute = 0;  // the least painting each changed cell with absolute moves
    std::size_t least = 0;     // the least any method of the entry needs
    bool seen = false;
  };

  explicit ByteObserver(EntrySequences entry, ColourCost colour_cost = {})
      : least_(std::move(entry), std::move(colour_cost)) {}

  void finished(const ActionResult& result) override {
    // Every action moves the colour and cursor the bounds carry, measured or not.
    const Position cursor{result.cursor_column, result.cursor_row};
    const std::size_t absolute = absolute_.bytes(result.before, result.after, cursor);
    const std::size_t least = least_.bytes(result.before, result.after, cursor);
    const int figure = result.action.kind == Action::Kind::start ? kFirstScreen : result.action.tag;
    if (figure != kNone) {
      measured[static_cast<std::size_t>(figure)] = {result.bytes, absolute, least, true};
    }
    if (figure == kOpenBrand && result.before != nullptr) {
      opening = FullPaint{*result.before, result.after, result.bytes};
    }
  }

  std::array<Measured, kFigures> measured{};
  std::optional<FullPaint> opening;

 private:
  AbsolutePaintBound absolute_;
  LeastBytesBound least_;
};

// The terminal whose entry the least bytes are counted with.
constexpr const char* kLeastBytesTerminal = "xterm-256color";

std::string ratio(std::size_t actual, std::size_t bound) {
  return bound == 0 ? "-" : fixed(static_cast<double>(actual) / static_cast<double>(bound), 2);
}

// The bytes of each action beside its absolute-paint bound, in one colour
// mode.
class ModeObserver final : public ActionObserver {
 public:
  struct Measured {
    std::size_t actual = 0;
    std::size_t bound = 0;
    bool seen = false;
  };

  explicit ModeObserver(ColourCost colour_cost) : bound_(std::move(colour_cost)) {}

  void finished(const ActionResult& result) override {
    const std::size_t bound =
        bound_.bytes(result.before, result.after, {result.cursor_column, result.cursor_row});
    const int figure = result.action.kind == Action::Kind::start ? kFirstScreen : result.action.tag;
    if (figure != kNone) measured[static_cast<std::size_t>(figure)] = {result.bytes, bound, true};
  }

  std::array<Measured, kFigures> measured{};

 private:
  AbsolutePaintBound bound_;
};

// The colour sequences of `caps` for PC colour pair `to`, only the colours
// that differ from `from` (-1: both), joined into one SGR as the presenter
// joins them.
std::size_t sgr_bytes(const Capabilities& caps, int from, int to) {
  const auto ansi = [](int pc) { return static_cast<std::size_t>(pc_colour_of_ansi(pc)); };
  std::string out;
  if (from < 0 || (from & 15) != (to & 15)) append_sgr(out, caps.foreground[ansi(to & 15)], 0);
  if (from < 0 || (from >> 4) != (to >> 4)) append_sgr(out, caps.background[ansi(to >> 4)], 0);
  return out.size();
}

struct ColourMode {
  const char* name;
  Capabilities caps;
};

// The bytes of every figure in one session to a terminal of `caps`.
std::array<ByteObserver::Measured, kFigures> measure_bytes(const Capabilities& caps) {
  ScriptedActions source(script());
  ByteObserver observer(EntrySequences::from_terminfo(kLeastBytesTerminal));
  run_session(source, observer, caps);
  return observer.measured;
}

}  // namespace

FullPaint full_paint_of_opening_a_brand(bool pc_colours) {
  const TerminalEntry entry =
      look_up_terminal(kLeastBytesTerminal, ColourWish{.terminal_palette = !pc_colours});
  if (!entry.caps) throw std::runtime_error("no xterm-256color entry: " + entry.refusal);
  ScriptedActions source(script());
  ByteObserver observer(EntrySequences::from_terminfo(kLeastBytesTerminal));
  run_session(source, observer, *entry.caps);
  if (!observer.opening) throw std::runtime_error("the brand was not opened");
  return *observer.opening;
}

Table colour_erase_byte_figures() {
  const TerminalEntry entry =
      look_up_terminal("xterm-256color", ColourWish{.terminal_palette = true});
  if (!entry.caps) throw std::runtime_error("no xterm-256color entry: " + entry.refusal);
  if (!entry.caps->colour_erase.usable()) throw std::runtime_error("xterm-256color has no bce");
  const auto plain = measure_bytes(xterm_capabilities());
  const auto erasing = measure_bytes(*entry.caps);
  Table table(
      "Bytes written to a terminal that erases in colour (xterm-256color entry: bce, ech, el, "
      "clear; 80x25, in-process)",
      {"action", "bytes without erase", "bytes with erase", "ratio", "least, any method", "ratio"});
  const std::string brand = brand_name(full_brand());
  for (int figure = kFirstScreen; figure < kFigures; ++figure) {
    const auto index = static_cast<std::size_t>(figure);
    const std::string name = figure_name(figure, brand);
    if (!plain[index].seen || !erasing[index].seen)
      throw std::runtime_error("not reached: " + name);
    const ByteObserver::Measured& with = erasing[index];
    table.add({name, std::to_string(plain[index].actual), std::to_string(with.actual),
               ratio(with.actual, plain[index].actual), std::to_string(with.least),
               ratio(with.actual, with.least)});
  }
  table.note(
      "with erase: runs of blanks of one colour erased in it (ECH, EL), and a screen mostly "
      "blank in one colour cleared in it first; without: the same presenter on a terminal "
      "without bce; least, any method: as in the table above");
  return table;
}

Table byte_figures() {
  ScriptedActions source(script());
  ByteObserver observer(EntrySequences::from_terminfo(kLeastBytesTerminal));
  run_session(source, observer);

  Table table("Bytes written to the terminal (80x25, in-process: real screens and presenter)",
              {"action", "bytes", "least, absolute moves", "ratio", "least, any method", "ratio"});
  const std::string brand = brand_name(full_brand());
  for (int figure = kFirstScreen; figure < kFigures; ++figure) {
    const auto& m = observer.measured[static_cast<std::size_t>(figure)];
    const std::string name = figure_name(figure, brand);
    if (!m.seen) throw std::runtime_error("not reached: " + name);
    table.add({name, std::to_string(m.actual), std::to_string(m.absolute),
               ratio(m.actual, m.absolute), std::to_string(m.least), ratio(m.actual, m.least)});
  }
  table.note(
      "least, absolute moves: painting each changed cell, row by row, as the presenter does: the "
      "changed cells' UTF-8 text + one CSI row;col H per run of changed cells (none where the "
      "cursor already stands; a same-colour gap rewritten where that is shorter) + per colour "
      "change along the runs one CSI m with the colours that change; the final move back to the "
      "console's cursor is not counted");
  table.note(std::string("least, any method: the same, but each gap and each run of equal cells "
                         "takes the cheapest the ") +
             kLeastBytesTerminal +
             " entry offers: its absolute and relative moves (cup, hpa, vpa, cuf, cub, cud, cuu, "
             "cr), a rewrite, a repeat (rep), an erase of blanks (ech, el) where it has bce; a "
             "blank's text colour is free; the final move back to the console's cursor counted");
  table.note("first screen: the terminal's picture is unknown, so every cell counts as changed");
  return table;
}

Table pc_colour_byte_figures() {
  struct Mode {
    const char* name;
    ColourWish wish;
  };
  const Mode modes[] = {{"256", ColourWish{}}, {"24-bit", ColourWish{.direct_declared = true}}};
  std::vector<std::string> columns = {"action"};
  std::vector<std::array<ByteObserver::Measured, kFigures>> measured;
  for (const Mode& mode : modes) {
    columns.insert(columns.end(), {std::string(mode.name) + " bytes",
                                   std::string(mode.name) + " least, any method", "ratio"});
    const TerminalEntry entry = look_up_terminal(kLeastBytesTerminal, mode.wish);
    if (!entry.caps) throw std::runtime_error("no xterm-256color entry: " + entry.refusal);
    const Capabilities& caps = *entry.caps;
    ScriptedActions source(script());
    ByteObserver observer(EntrySequences::from_terminfo(kLeastBytesTerminal),
                          [&caps](int from, int to) { return sgr_bytes(caps, from, to); });
    run_session(source, observer, caps);
    measured.push_back(observer.measured);
  }
  Table table(std::string("Bytes in the PC's colours on ") + kLeastBytesTerminal +
                  " (the default, and with COLORTERM=truecolor), beside the least any method "
                  "with the same colour codes",
              columns);
  const std::string brand = brand_name(full_brand());
  for (int figure = kFirstScreen; figure < kFigures; ++figure) {
    std::vector<std::string> row = {figure_name(figure, brand)};
    for (const auto& mode : measured) {
      const ByteObserver::Measured& m = mode[static_cast<std::size_t>(figure)];
      if (!m.seen) throw std::runtime_error("not reached: " + row.front());
      row.insert(row.end(),
                 {std::to_string(m.actual), std::to_string(m.least), ratio(m.actual, m.least)});
    }
    table.add(std::move(row));
  }
  table.note(
      "the entry's own record in each mode (bce: it erases in colour); least, any method: as in "
      "the first table, with each colour change costing what the mode's own sequences for the "
      "colours that change cost, joined into one SGR");
  table.note(
      "the bound has no clear of the whole screen, so where the presenter clears in one colour "
      "first (Escape) its bytes come out under it");
  return table;
}

Table byte_figures_by_colour_mode() {
  const ColourMode modes[] = {
      {"16", xterm_capabilities()},
      {"256", xterm_cube_capabilities()},
      {"24-bit", xterm_direct_capabilities()},
  };
  std::vector<std::string> columns = {"action"};
  for (const ColourMode& mode : modes) {
    columns.push_back(std::string(mode.name) + " bytes");
    columns.push_back(std::string(mode.name) + " least");
  }
  Table table("Bytes written per colour mode, beside each mode's least with absolute moves",
              columns);
  const std::string brand = brand_name(full_brand());
  std::vector<std::vector<std::string>> rows;
  for (int figure = kFirstScreen; figure < kFigures; ++figure) {
    rows.push_back({figure_name(figure, brand)});
  }
  for (const ColourMode& mode : modes) {
    ScriptedActions source(script());
    const Capabilities& caps = mode.caps;
    ModeObserver observer([&caps](int from, int to) { return sgr_bytes(caps, from, to); });
    run_session(source, observer, caps);
    for (int figure = kFirstScreen; figure < kFigures; ++figure) {
      const auto& m = observer.measured[static_cast<std::size_t>(figure)];
      if (!m.seen) throw std::runtime_error("not reached: " + figure_name(figure, brand));
      auto& row = rows[static_cast<std::size_t>(figure - kFirstScreen)];
      row.push_back(std::to_string(m.actual));
      row.push_back(std::to_string(m.bound));
    }
  }
  for (auto& row : rows) table.add(std::move(row));
  table.note(
      "16: the terminal's palette (ESC[3Xm, 9Xm, 4Xm); 256: the nearest fixed entries "
      "(ESC[38;5;Nm); 24-bit: the exact values (ESC[38;2;R;G;Bm); each least as the least with "
      "absolute moves above, with that mode's own sequences for the colours that change, joined "
      "into one SGR");
  return table;
}

}  // namespace tavelin::bench
