#include "full_paint_figures.h"

#include <stdexcept>
#include <string>

#include "byte_figures.h"
#include "first_screen.h"
#include "pty_program.h"
#include "run_directory.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kScreenLimit = 5s;

// The bytes the peer sends to go from the picture `paint.before` to
// `paint.after`, once the first stands on its terminal.
std::size_t peer_bytes(const ProgramFiles& files, const FullPaint& paint) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  const std::filesystem::path before = directory.path() / "before.txt";
  const std::filesystem::path after = directory.path() / "after.txt";
  write_picture(paint.before, before);
  write_picture(paint.after, after);
  PtyProgram peer(*files.ncurses_peer, directory.path(), {},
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

}  // namespace

Table full_paint_beside_peer_table(const ProgramFiles& files) {
  const FullPaint paint = full_paint_of_opening_a_brand();
  Table table("A full paint beside the ncurses peer: Enter on a 25-model brand, xterm-256color",
              {"program", "bytes", "ratio to the peer"});
  if (!files.ncurses_peer) {
    table.add({"tavelin", std::to_string(paint.bytes), "-"});
    return table;
  }
  const std::size_t peer = peer_bytes(files, paint);
  table.add({"tavelin", std::to_string(paint.bytes),
             fixed(static_cast<double>(paint.bytes) / static_cast<double>(peer), 2)});
  table.add({"ncurses peer (--then)", std::to_string(peer), "1.00"});
  table.note(
      "the same two pictures, TAVELIN's brand menu and the browser it opens; TAVELIN: its "
      "presenter in-process with the entry's capabilities (bce: erases in colour); the peer: "
      "the bytes it writes in a pseudo-terminal from the key until the second picture stands, "
      "each cell drawn in its colours and one refresh");
  return table;
}

}  // namespace tavelin::bench
