#include "ending_figures.h"

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_program.h"
#include "run_directory.h"
#include "stats.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTitlePrompt = "bir tu";  // "Kataloğa girmek için bir tuşa basın"
constexpr std::string_view kMenuClock = "Saat:";
constexpr auto kScreenLimit = 5s;
constexpr auto kEndLimit = 10s;
constexpr int kMostResizes = 400;

void into_the_menu(PtyProgram& program) {
  if (!program.await_drawn({kTitlePrompt}, kScreenLimit)) {
    throw std::runtime_error("the real program did not show the title screen");
  }
  program.forget_drawn();
  program.type(" ");
  if (!program.await_drawn({kMenuClock}, kScreenLimit)) {
    throw std::runtime_error("the real program did not show the brand menu");
  }
}

// The terminal stops reading while the program has more to draw, so that
// the program waits in a write.
void stall(testing::PtySession& pty) {
  if (!pty.stall_output(kMostResizes))
    throw std::runtime_error("the terminal's output did not fill");
}

// Milliseconds from the signal to the program's end.
double time_to_end(PtyProgram& program, int signo) {
  const auto sent = PtyProgram::Clock::now();
  ::kill(program.pid(), signo);
  const std::optional<int> status = program.pty().await_exit_unread(kEndLimit);
  const auto took = PtyProgram::Clock::now() - sent;
  if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != signo) {
    throw std::runtime_error("the real program did not end by signal " + std::to_string(signo));
  }
  return std::chrono::duration<double, std::milli>(took).count();
}

std::vector<double> endings(const ProgramFiles& files, int runs, int signo, bool stalled) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::real);
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    PtyProgram program(files.program, directory.path());
    into_the_menu(program);
    program.drain(50ms);
    if (stalled) stall(program.pty());
    ms.push_back(time_to_end(program, signo));
  }
  return ms;
}

std::vector<std::string> row(const char* what, const std::vector<double>& ms) {
  return {what, std::to_string(ms.size()), fixed(median(ms), 2),
          fixed(*std::max_element(ms.begin(), ms.end()), 2), "< 100"};
}

}  // namespace

Table ending_table(const ProgramFiles& files, int runs) {
  Table table("Ending by a signal (the real program in a pseudo-terminal)",
              {"case", "runs", "median ms", "max ms", "goal ms"});
  table.add(row("SIGTERM in the brand menu", endings(files, runs, SIGTERM, false)));
  table.add(row("SIGTERM, terminal not reading", endings(files, runs, SIGTERM, true)));
  table.add(row("SIGHUP, terminal not reading", endings(files, runs, SIGHUP, true)));
  table.note(
      "from kill() to the process reaped; not reading: the terminal's output is full and the "
      "program waits to write a repaint, so its way out waits up to 50 ms for room, then drops "
      "the unread output to send the leave sequence");
  return table;
}

}  // namespace tavelin::bench
