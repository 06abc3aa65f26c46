// The terminal layer against a real pseudo-terminal: raw mode and its undo on
// every way out, keys, signals, stopping, resizing, outside commands, and no
// terminal at all. The probe program runs the layer; the test plays the user
// and the system around it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vterm.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "terminal/keys.h"
#include "vterm_screen.h"

#ifndef TAVELIN_PROBE
#error "TAVELIN_PROBE must name the terminal probe program"
#endif

namespace tavelin::testing {
namespace {

// The terminal probe, with its standard output as the test's report pipe.
PtyOptions probe_options(PtyOptions options = {}) {
  options.program = TAVELIN_PROBE;
  // An xterm in a UTF-8 locale, whatever the machine running the tests has.
  options.environment.insert(options.environment.begin(),
                             {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "NO_COLOR"});
  return options;
}

// What the terminal must be sent last on the way out, as xterm-256color's
// terminfo entry spells it: ASCII characters, default colours (rmacs, sgr0),
// autowrap back on (smam), cursor normal (cnorm).
constexpr std::string_view kGivenBack = "\x1b(B\x1b[m\x1b[?7h\x1b[?12l\x1b[?25h";
constexpr std::string_view kTitle = "TAVELIN PROBE";

::testing::AssertionResult given_back(const PtySession& probe) {
  if (!same_modes(probe.modes(), probe.modes_before())) {
    return ::testing::AssertionFailure() << "the terminal's modes differ from before";
  }
  if (!probe.drawn().ends_with(kGivenBack)) {
    return ::testing::AssertionFailure() << "the last bytes sent were not the leave sequence";
  }
  return ::testing::AssertionSuccess();
}

// Whether, after all the probe sent, its picture stands scrolled up by the
// one line feed that put the cursor at column 1 of the blank line below it:
// the shell's prompt starts on a line of its own, under an intact picture.
::testing::AssertionResult prompt_below_picture(const PtySession& probe) {
  VtermScreen term(80, 25);
  term.feed(probe.drawn());
  constexpr Position kTitleScrolled{34, 11};
  for (int i = 0; i < static_cast<int>(kTitle.size()); ++i) {
    const Position at{kTitleScrolled.column + i, kTitleScrolled.row};
    if (term.cell(at).ch != static_cast<char32_t>(kTitle[static_cast<std::size_t>(i)])) {
      return ::testing::AssertionFailure() << "row 11 shows |" << term.row_text(11) << "|";
    }
  }
  if (term.cursor() != Position{1, 25}) {
    return ::testing::AssertionFailure() << "the cursor stands at " << term.cursor();
  }
  return region_is_blank(term, {{1, 25}, 80, 1});
}

// Whether a blank terminal emulator of this size, sent `bytes`, shows `text`
// somewhere.
bool emulator_shows(std::string_view bytes, int columns, int rows, std::string_view text) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  bool found = false;
  std::string row(static_cast<std::size_t>(columns) * 4, '\0');
  for (int y = 0; y < rows && !found; ++y) {
    const VTermRect line{y, y + 1, 0, columns};
    const std::size_t length = vterm_screen_get_text(screen, row.data(), row.size(), line);
    found = std::string_view(row.data(), length).find(text) != std::string_view::npos;
  }
  vterm_free(vt);
  return found;
}

// Whether the bytes drawn from `from` on show the probe's picture on a blank
// terminal of this size: the terminal was repainted whole.
bool repainted(const PtySession& probe, std::size_t from, int columns, int rows) {
  return emulator_shows(std::string_view(probe.drawn()).substr(from), columns, rows, kTitle);
}

bool await_repaint(PtySession& probe, std::size_t from, int columns = 80, int rows = 25) {
  for (int tries = 0; tries < 50 && !repainted(probe, from, columns, rows); ++tries) probe.settle();
  return repainted(probe, from, columns, rows);
}

// A probe that has drawn its picture and is waiting for a key.
struct Running {
  explicit Running(PtyOptions options = {}) : probe(probe_options(std::move(options))) {
    ready = probe.await_report("ready");
  }
  PtySession probe;
  std::optional<std::string> ready;
};

std::string temporary_path(const char* name) {
  return ::testing::TempDir() + "tavelin_" + std::to_string(::getpid()) + "_" + name;
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool has_word(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    if (w == word) return true;
  }
  return false;
}

// --- Running and the ways out ---------------------------------------------

TEST(Terminal, RunsRawOnTheTerminalWhileStandardStreamsAreElsewhere) {
  Running run;  // standard input is /dev/null, standard output a pipe
  ASSERT_TRUE(run.ready) << run.probe.said();
  EXPECT_EQ(*run.ready, "ready 80 25 audible 0");  // a pseudo-terminal has no speaker
  EXPECT_TRUE(is_raw(run.probe.modes()));
  EXPECT_TRUE(await_repaint(run.probe, 0));
  EXPECT_NE(run.probe.drawn().find("\x1b[?7l"), std::string::npos) << "autowrap stays on";
  run.probe.type("q");
  EXPECT_EQ(run.probe.await_exit(), 0);
}

struct WayOut {
  const char* name;
  std::function<void(PtySession&)> take;
  bool by_signal;
  int code;  // exit status or signal number
};

std::function<void(PtySession&)> typing(const char* keys) {
  return [keys](PtySession& probe) { probe.type(keys); };
}
std::function<void(PtySession&)> sending(int signo) {
  return [signo](PtySession& probe) { ::kill(probe.pid(), signo); };
}

TEST(Terminal, EveryWayOutGivesTheTerminalBack) {
  const WayOut ways[] = {
      {"return from main", typing("q"), false, 0},
      {"std::exit", typing("e"), false, 0},
      {"SIGTERM from outside", sending(SIGTERM), true, SIGTERM},
      {"SIGHUP from outside", sending(SIGHUP), true, SIGHUP},
      {"SIGINT from outside", sending(SIGINT), true, SIGINT},
      {"SIGQUIT from outside", sending(SIGQUIT), true, SIGQUIT},
      {"SIGSEGV", typing("s"), true, SIGSEGV},
      {"abort", typing("a"), true, SIGABRT},
      {"uncaught exception", typing("x"), true, SIGABRT},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    Running run;
    ASSERT_TRUE(run.ready) << run.probe.said();
    way.take(run.probe);
    const std::optional<int> status = run.probe.await_exit();
    ASSERT_TRUE(status) << "still running";
    if (way.by_signal) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == way.code) << *status;
    } else {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == way.code) << *status;
    }
    EXPECT_TRUE(given_back(run.probe));
    EXPECT_TRUE(prompt_below_picture(run.probe));
  }
}

// Every other signal whose default action ends a process, sent from outside:
// the terminal is given back first, and the program still ends by that
// signal, as it would have without a handler.
TEST(Terminal, EverySignalThatEndsAProcessGivesTheTerminalBackFirst) {
  const int signals[] = {
      SIGUSR1, SIGUSR2,   SIGALRM,  SIGPIPE,  SIGXCPU,      SIGXFSZ, SIGVTALRM,
      SIGPROF, SIGSYS,    SIGTRAP,  SIGPWR,   SIGIO,        SIGBUS,  SIGFPE,
      SIGILL,  SIGSTKFLT, SIGRTMIN, SIGRTMAX, SIGRTMIN + 1,
  };
  for (const int signo : signals) {
    SCOPED_TRACE(::testing::Message() << "signal " << signo << " (" << ::strsignal(signo) << ")");
    Running run;
    ASSERT_TRUE(run.ready) << run.probe.said();
    ::kill(run.probe.pid(), signo);
    const std::optional<int> status = run.probe.await_exit();
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signo) << *status;
    EXPECT_TRUE(given_back(run.probe));
    EXPECT_TRUE(prompt_below_picture(run.probe));
  }
}

TEST(Terminal, SignalsIgnoredAtStartStayIgnored) {
  for (const int signo : {SIGTERM, SIGUSR1, SIGPIPE, SIGXFSZ, SIGRTMIN}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signo << " (" << ::strsignal(signo) << ")");
    Running run({.args = {}, .ignored_signals = {signo}});
    ASSERT_TRUE(run.ready) << run.probe.said();
    ::kill(run.probe.pid(), signo);
    run.probe.type("w");
    EXPECT_EQ(run.probe.await_report("size"), "size 80 25");
    EXPECT_TRUE(is_raw(run.probe.modes()));
    run.probe.type("q");
    EXPECT_EQ(run.probe.await_exit(), 0);
  }
}

// SIGXCPU is the CPU limit's last warning before the kernel kills: ignoring
// it would only leave the terminal raw at that kill.
TEST(Terminal, SigxcpuIgnoredAtStartStillGivesTheTerminalBack) {
  Running run({.args = {}, .ignored_signals = {SIGXCPU}});
  ASSERT_TRUE(run.ready) << run.probe.said();
  ::kill(run.probe.pid(), SIGXCPU);
  const std::optional<int> status = run.probe.await_exit();
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXCPU) << *status;
  EXPECT_TRUE(given_back(run.probe));
}

TEST(Terminal, BreakKeyInAKeyTestEndsTheProgramAsSigintWould) {
  Running run({.args = {"--poll"}});
  ASSERT_TRUE(run.ready) << run.probe.said();
  run.probe.type("7");
  EXPECT_EQ(run.probe.await_report("key"), "key 55");
  run.probe.type("\x03");
  const std::optional<int> status = run.probe.await_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << *status;
  EXPECT_TRUE(given_back(run.probe));
}

TEST(Terminal, HangUpEndsTheProgramCleanly) {
  // With SIGHUP handled the hang-up is seen by its signal; with it ignored,
  // by the end of input alone.
  for (bool ignore_hangup : {false, true}) {
    SCOPED_TRACE(ignore_hangup ? "SIGHUP ignored" : "SIGHUP handled");
    Running run({.args = {}, .ignore_hangup = ignore_hangup});
    ASSERT_TRUE(run.ready) << run.probe.said();
    run.probe.hang_up();
    const std::optional<int> status = run.probe.await_exit();
    ASSERT_TRUE(status) << "still running after the hang-up";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
}

TEST(Terminal, NoControllingTerminalIsReported) {
  PtySession probe(probe_options({.with_terminal = false}));
  const std::optional<int> status = probe.await_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << probe.said();
  EXPECT_NE(probe.said().find("ssh -t"), std::string::npos) << probe.said();
}

// --- Keys ------------------------------------------------------------------

TEST(Terminal, TypedBytesArriveAsPcKeyCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // written 5 ms apart
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"Enter", {"\r"}, {13}},
      {"Up, CSI form", {"\x1b[A"}, {0, 72}},
      {"Down, SS3 form", {"\x1bOB"}, {0, 80}},
      {"lone Escape, after the wait's own timeout", {"\x1b"}, {27}},
      {"Right split across two writes", {"\x1b[", "C"}, {0, 77}},
      {"Ctrl-C in a key read", {"\x03"}, {3}},
      {"two keys in one write", {"12"}, {49, 50}},
  };
  Running run;
  ASSERT_TRUE(run.ready) << run.probe.said();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      if (i > 0) ::usleep(5000);
      run.probe.type(c.writes[i]);
    }
    for (int code : c.codes) {
      EXPECT_EQ(run.probe.await_report("key"), "key " + std::to_string(code));
    }
  }
  run.probe.type("q");
  EXPECT_EQ(run.probe.await_exit(), 0);
}

// More bytes than the decoder has room for stay in the kernel until it has
// read what it took; a key cut at that boundary goes on however long the
// program worked meanwhile (the probe's z outlasts the Escape timeout).
TEST(Terminal, KeysLeftWaitingForRoomAreNotCutByTheEscapeTimeout) {
  constexpr int kRounds = 10;
  constexpr int kDownsPerRound = 20;
  std::string burst;
  for (int round = 0; round < kRounds; ++round) {
    burst += 'z';
    for (int i = 0; i < kDownsPerRound; ++i) burst += "\x1b[B";
  }
  ASSERT_GT(burst.size(), 2 * KeyDecoder::kQueueLimit);
  Running run;
  ASSERT_TRUE(run.ready) << run.probe.said();
  run.probe.type(burst + "q");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(run.probe.await_report("key"), "key 122");
    for (int i = 0; i < kDownsPerRound; ++i) {
      ASSERT_EQ(run.probe.await_report("key"), "key 0");
      ASSERT_EQ(run.probe.await_report("key"), "key 80");
    }
  }
  EXPECT_EQ(run.probe.await_exit(), 0);
}

// --- Stopping, resizing ----------------------------------------------------

// A stop of the probe, given its process id.
struct Stop {
  const char* name;
  std::function<void(PtySession&, pid_t)> take;
};

const Stop kStops[] = {
    {"SIGTSTP from outside", [](PtySession&, pid_t pid) { ::kill(pid, SIGTSTP); }},
    {"Ctrl-Z typed", [](PtySession& terminal, pid_t) { terminal.type("\x1a"); }},
};

// Waits until the terminal has been sent `text` somewhere after `from`.
bool await_drawn(PtySession& terminal, std::size_t from, std::string_view text) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (terminal.drawn().find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= until) return false;
    terminal.collect(20ms);
  }
  return true;
}

// The state letter of a process in /proc: T while it is stopped.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

// The probe started from an interactive shell, as a job of its own, with its
// reports on the shell's descriptor 3.
struct ShellJob {
  ShellJob() : shell(interactive_shell({.reports_on_fd3 = true})) {
    if (!await_drawn(shell, 0, kShellPrompt)) return;
    shell.type(std::string(TAVELIN_PROBE) + " 1>&3\r");
    if (!shell.await_report("ready")) return;
    shell.type("p");
    if (const std::optional<std::string> line = shell.await_report("pid")) {
      probe = static_cast<pid_t>(std::stol(line->substr(4)));
    }
  }
  PtySession shell;
  pid_t probe = -1;
};

TEST(Terminal, UnderJobControlAStopHandsTheJobToTheShellAndFgTakesTheTerminalBack) {
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.name);
    ShellJob job;
    ASSERT_GT(job.probe, 0) << job.shell.drawn();
    const std::size_t before_stop = job.shell.drawn().size();
    stop.take(job.shell, job.probe);
    // The shell reports the stopped job and prompts again, after the probe
    // gave the terminal back.
    ASSERT_TRUE(await_drawn(job.shell, before_stop, "Stopped")) << job.shell.drawn();
    ASSERT_TRUE(await_drawn(job.shell, job.shell.drawn().rfind("Stopped"), kShellPrompt));
    const std::size_t given_back_at = job.shell.drawn().find(kGivenBack, before_stop);
    EXPECT_LT(given_back_at, job.shell.drawn().rfind("Stopped"));
    EXPECT_EQ(process_state(job.probe), 'T');

    const std::size_t before_fg = job.shell.drawn().size();
    job.shell.type("fg\r");
    EXPECT_TRUE(job.shell.await_modes(is_raw));
    EXPECT_TRUE(await_repaint(job.shell, before_fg));
    job.shell.type("7");
    EXPECT_EQ(job.shell.await_report("key"), "key 55");
    job.shell.type("q");
    const std::size_t before_end = job.shell.drawn().size();
    EXPECT_TRUE(await_drawn(job.shell, before_end, kShellPrompt));
    job.shell.type("exit\r");
    EXPECT_TRUE(job.shell.await_exit());
  }
}

TEST(Terminal, WithoutJobControlAStopChangesNothing) {
  // The probe leads a session of its own: nobody could continue it, so it
  // runs on as if the stop had not come.
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.name);
    Running run;
    ASSERT_TRUE(run.ready) << run.probe.said();
    run.probe.settle();
    const std::size_t before_stop = run.probe.drawn().size();
    stop.take(run.probe, run.probe.pid());
    // The stop is acted on before the key that follows it is read.
    run.probe.type("7");
    EXPECT_EQ(run.probe.await_report("key"), "key 55");
    EXPECT_TRUE(is_raw(run.probe.modes()));
    EXPECT_EQ(run.probe.drawn().find(kGivenBack, before_stop), std::string::npos)
        << "the terminal was handed back";
    run.probe.type("q");
    EXPECT_EQ(run.probe.await_exit(), 0);
  }
}

TEST(Terminal, WithoutJobControlACtrlZInPastedTextLosesNoKey) {
  Running run;
  ASSERT_TRUE(run.ready) << run.probe.said();
  run.probe.type(
      "12\x1a"
      "34");
  for (const char* key : {"key 49", "key 50", "key 51", "key 52"}) {
    EXPECT_EQ(run.probe.await_report("key"), key);
  }
  EXPECT_TRUE(is_raw(run.probe.modes()));
  run.probe.type("q");
  EXPECT_EQ(run.probe.await_exit(), 0);
}

TEST(Terminal, ResizeIsReadAndRepaintedAtOnce) {
  Running run;
  ASSERT_TRUE(run.ready) << run.probe.said();
  run.probe.settle();
  const std::size_t before_resize = run.probe.drawn().size();
  run.probe.resize(100, 30);
  EXPECT_TRUE(await_repaint(run.probe, before_resize, 100, 30));
  run.probe.type("w");
  EXPECT_EQ(run.probe.await_report("size"), "size 100 30");
  run.probe.type("q");
  EXPECT_EQ(run.probe.await_exit(), 0);
}

// --- Outside commands --------------------------------------------------------

TEST(Terminal, OutsideCommandSeesTheNormalModesAndRawModeReturns) {
  const std::string modes_file = temporary_path("stty");
  Running run({.args = {"--command", "stty -a < /dev/tty > " + modes_file}});
  ASSERT_TRUE(run.ready) << run.probe.said();
  run.probe.settle();
  const std::size_t before_command = run.probe.drawn().size();
  run.probe.type("c");
  EXPECT_EQ(run.probe.await_report("ran"), "ran 0");

  const std::string seen = contents(modes_file);
  for (const char* flag : {"icanon", "echo", "isig", "icrnl"}) {
    EXPECT_TRUE(has_word(seen, flag)) << flag << " in\n" << seen;
  }
  EXPECT_TRUE(is_raw(run.probe.modes()));
  // Nothing was drawn since: what the command left stays on the terminal.
  run.probe.settle();
  EXPECT_FALSE(repainted(run.probe, before_command, 80, 25));
  // The probe draws the next key it reads: the whole picture comes back.
  const std::size_t after_command = run.probe.drawn().size();
  run.probe.type("w");
  EXPECT_TRUE(await_repaint(run.probe, after_command));
  run.probe.type("q");
  EXPECT_EQ(run.probe.await_exit(), 0);
  std::remove(modes_file.c_str());
}

TEST(Terminal, TerminationWaitsForTheCommandToEnd) {
  // The command asks its parent, the probe, to terminate, then finishes its
  // own work: the request must wait for it, whichever signal asks, and then
  // end the probe out of the run instead of letting the run return.
  struct Case {
    const char* name;
    int signo;
  };
  for (const Case& c : {Case{"TERM", SIGTERM}, Case{"USR1", SIGUSR1}, Case{"ALRM", SIGALRM}}) {
    SCOPED_TRACE(c.name);
    const std::string done_file = temporary_path("done");
    Running run({.args = {"--command", std::string("kill -") + c.name +
                                           " $PPID; sleep 0.1; echo done > " + done_file}});
    ASSERT_TRUE(run.ready) << run.probe.said();
    run.probe.type("c");
    EXPECT_EQ(run.probe.await_report("ran"), "ran into an ending");
    const std::optional<int> status = run.probe.await_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signo) << *status;
    EXPECT_EQ(contents(done_file), "done\n");
    EXPECT_TRUE(given_back(run.probe));
    std::remove(done_file.c_str());
  }
}

}  // namespace
}  // namespace tavelin::testing
