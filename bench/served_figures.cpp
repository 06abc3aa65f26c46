#include "served_figures.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "first_screen.h"
#include "private_sshd.h"
#include "process_table.h"
#include "pty_session.h"
#include "run_directory.h"
#include "typed_keys.h"
#include "vterm_screen.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PrivateSshd;
using testing::PtySession;

constexpr auto kScreenLimit = 20s;  // many logins at once take a while
constexpr auto kNudgeEvery = 200ms;
constexpr auto kSettle = 1s;  // past the first picture, into the clock's rhythm

// How one program is served and driven. Both show TAVELIN's first screen
// once their menu is there.
struct Served {
  std::string command;     // sshd's ForceCommand
  std::string_view nudge;  // typed until the menu shows: a key past the title; none for the peer
  std::string_view leave;  // the key that ends its menu
  std::string_view after;  // typed until it has ended: a key past the closing screen
};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string session_marker(int session) {
  return "TAVELIN_BENCH_SESSION=" + std::to_string(::getpid()) + "-" + std::to_string(session);
}

// A visitor: a real ssh client in an 80x25 xterm with a UTF-8 locale,
// asking for a terminal at the other end; the session carries `marker`.
// Visitor `session` comes from a loopback address of its own, 127.0.S.T:
// the example lets only a few connections of one address log in at once.
std::unique_ptr<PtySession> visitor(const PrivateSshd& sshd, const std::string& marker,
                                    int session) {
  const std::string source =
      "127.0." + std::to_string(1 + session / 250) + "." + std::to_string(1 + session % 250);
  testing::PtyOptions options;
  options.program = PrivateSshd::client();
  options.args = sshd.client_args({"-tt", "-b", source, "-o", "SetEnv=LC_ALL=C.UTF-8 " + marker});
  options.environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  options.streams_on_terminal = true;
  return std::make_unique<PtySession>(options);
}

// Whether the terminal shows the rows of the brand menu's first screen
// below the top row, whose clock moves on.
bool shows_the_menu(const testing::VtermScreen& term, const std::vector<std::string>& rows) {
  for (int row = 2; row <= kRows; ++row) {
    if (term.row_text(row) != rows[static_cast<std::size_t>(row - 1)]) return false;
  }
  return true;
}

// Reads until `session` shows the menu, typing `nudge` now and then.
void await_menu(PtySession& session, const std::vector<std::string>& rows, std::string_view nudge) {
  testing::VtermScreen term(kColumns, kRows);
  std::size_t fed = 0;
  const auto until = Clock::now() + kScreenLimit;
  auto next_nudge = Clock::now() + kNudgeEvery;
  for (;;) {
    term.feed(std::string_view(session.drawn()).substr(fed));
    fed = session.drawn().size();
    if (shows_the_menu(term, rows)) return;
    if (Clock::now() >= until) throw std::runtime_error("a session did not reach its menu");
    if (session.await_exit(0ms)) throw std::runtime_error("a session ended before its menu");
    session.collect(50ms);
    if (!nudge.empty() && Clock::now() >= next_nudge) {
      session.type(nudge);
      next_nudge += kNudgeEvery;
    }
  }
}

// Reads what every session draws, for `span`.
void drain(std::vector<std::unique_ptr<PtySession>>& sessions, std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  while (Clock::now() < until) {
    for (auto& session : sessions) session->collect(0ms);
    std::this_thread::sleep_for(50ms);
  }
}

void end_cleanly(PtySession& session, const Served& served) {
  session.type(served.leave);
  for (auto waited = 0ms; waited < kScreenLimit; waited += kNudgeEvery) {
    if (const std::optional<int> status = session.await_exit(kNudgeEvery)) {
      if (*status != 0) throw std::runtime_error("a session did not end with status 0");
      return;
    }
    if (!served.after.empty()) session.type(served.after);
  }
  throw std::runtime_error("a session did not end");
}

std::vector<pid_t> descendants(pid_t root) {
  std::vector<pid_t> found = testing::children_of(root);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::vector<pid_t> below = testing::children_of(found[i]);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// The processes of the sessions, by party.
struct Parties {
  std::vector<pid_t> program;
  std::vector<pid_t> sshd;
  std::vector<pid_t> client;
};

Parties parties(const PrivateSshd& sshd, const std::vector<std::unique_ptr<PtySession>>& sessions,
                const std::vector<std::string>& markers) {
  Parties found;
  found.program = testing::processes_with_environment(markers);
  for (pid_t pid : descendants(sshd.pid())) {
    if (std::find(found.program.begin(), found.program.end(), pid) == found.program.end()) {
      found.sshd.push_back(pid);
    }
  }
  for (const auto& session : sessions) found.client.push_back(session->pid());
  return found;
}

double on_cpu_seconds(const std::vector<pid_t>& pids) {
  double seconds = 0;
  for (pid_t pid : pids) {
    const ProcessorUse use = processor_use(pid);
    seconds += use.run_seconds.value_or(use.cpu_seconds);
  }
  return seconds;
}

double pss_kb(const std::vector<pid_t>& pids) {
  double kb = 0;
  for (pid_t pid : pids) kb += static_cast<double>(proportional_set_kb(pid));
  return kb;
}

ServedSessions serve(const std::filesystem::path& example, const Served& served, int count,
                     std::chrono::seconds idle) {
  const PrivateSshd sshd(
      testing::example_config_for(read_text(example), testing::current_user(), served.command));
  std::vector<std::string> markers;
  std::vector<std::unique_ptr<PtySession>> sessions;
  for (int i = 0; i < count; ++i) {
    markers.push_back(session_marker(i));
    sessions.push_back(visitor(sshd, markers.back(), i));
  }
  const std::vector<std::string> rows = screen_rows(first_screen());
  for (auto& session : sessions) await_menu(*session, rows, served.nudge);
  drain(sessions, kSettle);

  const Parties of = parties(sshd, sessions, markers);
  if (of.program.size() != sessions.size()) {
    throw std::runtime_error("not one program process per session");
  }
  const double program_before = on_cpu_seconds(of.program);
  const double sshd_before = on_cpu_seconds(of.sshd);
  const double client_before = on_cpu_seconds(of.client);
  drain(sessions, idle);
  const double seconds = static_cast<double>(idle.count());
  const auto cost = [&](double before, const std::vector<pid_t>& pids) {
    return SessionCost{100 * (on_cpu_seconds(pids) - before) / seconds / count,
                       pss_kb(pids) / count};
  };
  ServedSessions figures{count, seconds, cost(program_before, of.program),
                         cost(sshd_before, of.sshd), cost(client_before, of.client)};
  for (auto& session : sessions) end_cleanly(*session, served);
  return figures;
}

std::vector<std::string> cost_row(const std::string& what, const SessionCost& cost) {
  return {what, fixed(cost.cpu_percent, 4), fixed(cost.pss_kb, 0)};
}

}  // namespace

ServedFigures served_figures(const ProgramFiles& files, const std::filesystem::path& example,
                             int sessions, std::chrono::seconds idle) {
  if (const std::optional<std::string> why = testing::sshd_unavailable()) {
    throw std::runtime_error(*why);
  }
  const RunDirectory directory(files.companions, RunDirectory::Viewer::real);
  ServedFigures figures;
  figures.tavelin = serve(example,
                          {"cd " + directory.path().string() + " && exec " + files.program.string(),
                           keys::kSpace, keys::kEscape, keys::kSpace},
                          sessions, idle);
  if (files.ncurses_peer) {
    const std::filesystem::path picture = directory.path() / "first-screen.txt";
    write_picture(first_screen(), picture);
    figures.ncurses_peer =
        serve(example,
              {"exec " + files.ncurses_peer->string() + " " + picture.string() + " --idle-menu", "",
               " ", ""},
              sessions, idle);
  }
  return figures;
}

Table served_table(const ServedFigures& figures) {
  const ServedSessions& tavelin = figures.tavelin;
  Table table("Served over ssh: " + std::to_string(tavelin.sessions) +
                  " sessions at once, idle in the menu for " + fixed(tavelin.seconds, 0) +
                  " s; per session",
              {"process", "processor, % of a core", "PSS, kB"});
  table.add(cost_row("tavelin", tavelin.program));
  if (figures.ncurses_peer) {
    table.add(cost_row("ncurses peer (its clock each second)", figures.ncurses_peer->program));
  }
  table.add(cost_row("sshd, for a tavelin session", tavelin.sshd));
  table.add(cost_row("ssh client, for a tavelin session", tavelin.client));
  table.note(
      "real ssh clients in 80x25 pseudo-terminals, logged in through a private sshd on "
      "127.0.0.1 configured by the package's example (its listener not counted); processor "
      "time on-CPU (schedstat), PSS from /proc/PID/smaps_rollup");
  if (figures.ncurses_peer) {
    const SessionCost& peer = figures.ncurses_peer->program;
    table.note("tavelin / peer: processor " +
               fixed(tavelin.program.cpu_percent / peer.cpu_percent, 2) + ", memory " +
               fixed(tavelin.program.pss_kb / peer.pss_kb, 2));
  }
  return table;
}

}  // namespace tavelin::bench
