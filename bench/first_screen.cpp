#include "first_screen.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "key_scripts.h"
#include "screen/cp857.h"
#include "session.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/presenter.h"
#include "tty/terminfo.h"

namespace tavelin::bench {
namespace {

class FirstPicture final : public ActionObserver {
 public:
  void finished(const ActionResult& result) override {
    if (result.action.kind == Action::Kind::start) cells = result.after;
  }
  Cells cells{};
};

// Every picture the session leads to, the first screen's among them.
class AllPictures final : public ActionObserver {
 public:
  void finished(const ActionResult& result) override { pictures.push_back(result.after); }
  std::vector<Cells> pictures;
};

class NoActions final : public ActionSource {
 public:
  std::optional<Action> next() override { return std::nullopt; }
};

const Cell& at(const Cells& cells, int row, int column) {
  const int index = (row - 1) * kColumns + (column - 1);
  return cells[static_cast<std::size_t>(index)];
}

}  // namespace

Cells first_screen() {
  NoActions none;
  FirstPicture picture;
  run_session(none, picture);
  return picture.cells;
}

std::string first_screen_bytes(std::string_view term) {
  const TerminalEntry entry = look_up_terminal(term);
  if (!entry.caps) throw std::runtime_error("no terminal entry " + std::string(term));
  Console console;
  console.load(first_screen());
  Presenter presenter(*entry.caps, utf8_charset());
  return enter_sequence(*entry.caps, false) + presenter.frame(console, {kColumns, kRows});
}

std::vector<std::string> screen_rows(const Cells& cells) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kRows; ++row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t code = at(cells, row, column).code;
      append_utf8(text, code == 0 ? ' ' : code);
    }
    rows.push_back(text);
  }
  return rows;
}

std::vector<Cells> menu_pictures() {
  ScriptedActions downs(
      std::vector<Action>(kBrandRows - 1, Action{Action::Kind::key, keys::kDown, 0}));
  AllPictures all;
  run_session(downs, all);
  if (all.pictures.size() != kBrandRows) throw std::runtime_error("the menu's Downs went astray");
  return all.pictures;
}

namespace {

void append_picture(std::ostream& out, const Cells& cells) {
  for (const std::string& row : screen_rows(cells)) out << row << '\n';
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", at(cells, row, column).attr);
      out << hex;
    }
    out << '\n';
  }
}

}  // namespace

void write_pictures(const std::vector<Cells>& pictures, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const Cells& cells : pictures) append_picture(out, cells);
  if (!out.flush()) throw std::runtime_error("cannot write the peer's picture " + file.string());
}

void write_picture(const Cells& cells, const std::filesystem::path& file) {
  write_pictures({cells}, file);
}

}  // namespace tavelin::bench
