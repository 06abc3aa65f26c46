#include "full_paint_figures.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "byte_figures.h"
#include "first_screen.h"
#include "pty_program.h"
#include "run_directory.h"
#include "terminal/palette.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kScreenLimit = 5s;

// The bytes the peer sends to go from the picture `paint.before` to
// `paint.after`, once the first stands on its terminal; `environment` for
// its colours.
std::size_t peer_bytes(const ProgramFiles& files, const FullPaint& paint,
                       std::vector<std::string> environment) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  const std::filesystem::path before = directory.path() / "before.txt";
  const std::filesystem::path after = directory.path() / "after.txt";
  write_picture(paint.before, before);
  write_picture(paint.after, after);
  PtyProgram peer(*files.ncurses_peer, directory.path(), std::move(environment),
                  {before.string(), "--then", after.string()});
  if (!peer.await_cells(paint.before, kScreenLimit)) {
    throw std::runtime_error("the ncurses peer did not show the first picture");
  }
  peer.read_until_quiet(50ms, kScreenLimit);
  const std::size_t start = peer.drawn_in_all();
  peer.type(" ");
  if (!peer.await_cells(paint.after, kScreenLimit)) {
    throw std::runtime_error("the ncurses peer did not show the second picture");
  }
  peer.read_until_quiet(50ms, kScreenLimit);
  const std::size_t bytes = peer.drawn_in_all() - start;
  peer.type(" ");
  if (!peer.await_exit(kScreenLimit)) throw std::runtime_error("the ncurses peer did not end");
  return bytes;
}

// The peer's colours as TAVELIN sends them by default on xterm-256color:
// each PC colour as its nearest fixed entry of 256.
std::string fixed_entries_of_pc_colours() {
  std::string list;
  for (int pc = 0; pc < 16; ++pc) {
    if (pc > 0) list += ',';
    list += std::to_string(nearest_fixed_entry(pc_rgb(pc)));
  }
  return "TAVELIN_PEER_COLOURS=" + list;
}

}  // namespace

Table full_paint_beside_peer_table(const ProgramFiles& files) {
  Table table(
      "A full paint beside the ncurses peer: Enter on a 25-model brand, xterm-256color, in each "
      "colour mode",
      {"program", "colours", "bytes", "ratio to the peer in the same colours"});
  struct Mode {
    const char* name;
    bool pc_colours;
    std::vector<std::string> peer_environment;
  };
  const Mode modes[] = {
      {"the terminal's 16 (--colours=terminal)", false, {}},
      {"the nearest fixed entries of 256 (the default)", true, {fixed_entries_of_pc_colours()}},
  };
  for (const Mode& mode : modes) {
    const FullPaint paint = full_paint_of_opening_a_brand(mode.pc_colours);
    if (!files.ncurses_peer) {
      table.add({"tavelin", mode.name, std::to_string(paint.bytes), "-"});
      continue;
    }
    const std::size_t peer = peer_bytes(files, paint, mode.peer_environment);
    table.add({"tavelin", mode.name, std::to_string(paint.bytes),
               fixed(static_cast<double>(paint.bytes) / static_cast<double>(peer), 2)});
    table.add({"ncurses peer (--then)", mode.name, std::to_string(peer), "1.00"});
  }
  table.note(
      "the same two pictures, TAVELIN's brand menu and the browser it opens; TAVELIN: its "
      "presenter in-process with the entry's capabilities (bce: erases in colour); the peer: "
      "the bytes it writes in a pseudo-terminal from the key until the second picture stands, "
      "each cell drawn in its colours and one refresh; in 256 its colour pairs are made of the "
      "same fixed entries TAVELIN sends");
  return table;
}

}  // namespace tavelin::bench
