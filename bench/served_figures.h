// What a session costs when the catalogue is served over ssh: many sessions
// at once through a private OpenSSH sshd on 127.0.0.1 configured by the
// package's example, each a real ssh client in a pseudo-terminal, all idle
// in the menu; then as many sessions of the ncurses peer in its idle menu,
// served the same way, in the same run.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "real_program_figures.h"
#include "table.h"

namespace tavelin::bench {

// Per session, over the idle span.
struct SessionCost {
  double cpu_percent = 0;  // of a core, on-CPU time (schedstat) where Linux gives it
  double pss_kb = 0;       // proportional set size: shared pages split among their users
};

struct ServedSessions {
  int sessions = 0;
  double seconds = 0;
  SessionCost program;  // the served program and whatever it runs
  SessionCost sshd;     // the server's processes for the session (not the listener)
  SessionCost client;   // the ssh client
};

struct ServedFigures {
  ServedSessions tavelin;
  std::optional<ServedSessions> ncurses_peer;  // without the peer: nothing
};

// `example`: the package's example sshd configuration.
ServedFigures served_figures(const ProgramFiles& files, const std::filesystem::path& example,
                             int sessions, std::chrono::seconds idle);
Table served_table(const ServedFigures& figures);

}  // namespace tavelin::bench
