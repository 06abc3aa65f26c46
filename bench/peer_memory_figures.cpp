#include "peer_memory_figures.h"

#include <stdexcept>
#include <string>

#include "first_screen.h"
#include "pty_program.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

// The peer draws TAVELIN's first screen, whose clock label comes back with it.
constexpr std::string_view kPeerMenu = "Saat:";
constexpr std::string_view kPeerBrowser = "NCURSES BROWSER SHOWN";
constexpr auto kScreenLimit = 5s;

void press(PtyProgram& peer, std::string_view key, std::string_view shown) {
  peer.forget_drawn();
  peer.type(key);
  if (!peer.await_drawn({shown}, kScreenLimit)) {
    throw std::runtime_error("the ncurses peer did not show " + std::string(shown));
  }
}

std::string kilobytes(const std::optional<long>& kb) {
  return kb ? std::to_string(*kb) : "-";
}

void add_row(Table& table, const std::string& name, const ResidentMemory& memory) {
  table.add({name, std::to_string(memory.peak_kb), std::to_string(memory.now_kb),
             kilobytes(memory.share_kb)});
}

}  // namespace

ResidentMemory peer_memory_after_trips(const std::filesystem::path& peer,
                                       const std::filesystem::path& directory, std::size_t trips) {
  const std::filesystem::path picture = directory / "first-screen.txt";
  write_picture(first_screen(), picture);
  PtyProgram program(peer, directory, {}, {picture.string(), "--browse"});
  if (!program.await_drawn({kPeerMenu}, kScreenLimit)) {
    throw std::runtime_error("the ncurses peer did not show its menu");
  }
  for (std::size_t trip = 0; trip < trips; ++trip) {
    press(program, "\r", kPeerBrowser);
    press(program, "\x1b", kPeerMenu);
  }
  const ResidentMemory memory = resident_memory(program.pid());
  program.type("q");
  if (!program.await_exit(kScreenLimit)) throw std::runtime_error("the ncurses peer did not end");
  return memory;
}

Table memory_beside_peer_table(const RealMemory& tavelin, const std::optional<ResidentMemory>& peer,
                               const std::optional<ResidentMemory>& peer_static) {
  Table table("Resident memory after " + std::to_string(tavelin.trips) +
                  " trips between the menu and a browser",
              {"program", "VmHWM kB", "VmRSS kB", "PSS kB"});
  add_row(table, "tavelin", tavelin.after_trips);
  if (peer) add_row(table, "ncurses peer (--browse), as distributions link it", *peer);
  if (peer_static) add_row(table, "ncurses peer (--browse), linked as tavelin is", *peer_static);
  table.note(
      "VmHWM: peak resident set; PSS (/proc/PID/smaps_rollup): resident pages with each shared "
      "page divided among the processes that map it, what one more copy costs");
  return table;
}

}  // namespace tavelin::bench
