// Ctrl-Z as a shell user meets it. Under a shell with job control the whole
// job stops, companion screen and all, the prompt comes back and fg brings
// the screen back; without job control nothing could continue a stopped
// program, so Ctrl-Z changes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

using testing::interactive_shell;
using testing::kShellPrompt;

std::string proc_file(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The state letter of a process: T while it is stopped.
char process_state(pid_t pid) {
  const std::string stat = proc_file(pid, "stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

std::vector<pid_t> children_of(pid_t pid) {
  std::istringstream words(proc_file(pid, "task/" + std::to_string(pid) + "/children"));
  std::vector<pid_t> children;
  for (pid_t child = 0; words >> child;) children.push_back(child);
  return children;
}

// The program and, while a companion screen shows, the viewer it runs.
std::vector<pid_t> job_of(pid_t shell) {
  std::vector<pid_t> job = children_of(shell);
  if (!job.empty()) {
    const std::vector<pid_t> companion = children_of(job.front());
    job.insert(job.end(), companion.begin(), companion.end());
  }
  return job;
}

::testing::AssertionResult all_stopped(const std::vector<pid_t>& job) {
  for (pid_t pid : job) {
    if (process_state(pid) != 'T') {
      return ::testing::AssertionFailure() << "process " << pid << " is " << process_state(pid);
    }
  }
  return ::testing::AssertionSuccess();
}

// Waits until the terminal has been sent `text` after byte `from`.
::testing::AssertionResult await_drawn(TavelinSession& session, std::size_t from,
                                       std::string_view text) {
  return session.await([&](const VtermScreen&) {
    if (session.pty().drawn().find(text, from) != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no \"" << text << "\" sent yet";
  });
}

enum class Where { title, menu };

// The picture `where` shows stands intact above the shell's report of the
// stopped job and its prompt, moved up by the lines those took.
::testing::AssertionResult intact_above_the_shell(const VtermScreen& term, Where where) {
  const Picture picture =
      where == Where::menu ? brand_menu_picture({1, 1}) : Picture(installed_image("tav1.dat"));
  // A line feed below the picture, the report (two lines when the command
  // wraps), the prompt.
  for (int lines = 1; lines <= 6; ++lines) {
    Picture moved = picture.scrolled_up(lines);
    for (int row = kRows - lines + 1; row <= kRows; ++row) moved.leave_open(1, row, kColumns);
    if (shows(term, moved)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the shell wrote over the picture:\n"
                                       << screen_text(term);
}

// Brings the program from its start to `where`.
::testing::AssertionResult reach(TavelinSession& tavelin, Where where) {
  if (where == Where::menu) return tavelin.pass_title();
  return tavelin.await_picture(Picture(installed_image("tav1.dat")));
}

// The screen that `where` shows again after a resume.
::testing::AssertionResult shows_again(TavelinSession& tavelin, Where where) {
  if (where == Where::menu) return tavelin.await_menu({1, 1});
  return tavelin.await_picture(Picture(installed_image("tav1.dat")));
}

struct JobStop {
  const char* name;
  Where where;
  bool by_signal;  // SIGTSTP to the program alone, else Ctrl-Z typed
};

void PrintTo(const JobStop& c, std::ostream* out) {
  *out << c.name;
}

class UnderJobControl : public ::testing::TestWithParam<JobStop> {};

TEST_P(UnderJobControl, AStopStopsTheWholeJobAndFgRepaints) {
  const Where where = GetParam().where;
  TempDir home;
  TavelinSession shell(interactive_shell(installed_command(home)));
  ASSERT_TRUE(await_drawn(shell, 0, kShellPrompt));
  shell.type(installed("bin/tavelin") + "\r");
  ASSERT_TRUE(reach(shell, where));

  const std::size_t before_stop = shell.pty().drawn().size();
  if (GetParam().by_signal) {
    const std::vector<pid_t> program = children_of(shell.pty().pid());
    ASSERT_EQ(program.size(), 1U);
    ::kill(program.front(), SIGTSTP);
  } else {
    shell.type(keys::kCtrlZ);
  }
  ASSERT_TRUE(await_drawn(shell, before_stop, "Stopped"));
  const std::size_t stopped_at = shell.pty().drawn().find("Stopped", before_stop);
  ASSERT_TRUE(await_drawn(shell, stopped_at, kShellPrompt));
  const std::vector<pid_t> job = job_of(shell.pty().pid());
  EXPECT_EQ(job.size(), where == Where::title ? 2U : 1U);
  EXPECT_TRUE(all_stopped(job));
  EXPECT_TRUE(intact_above_the_shell(shell.screen(), where));
  // The companion gave the terminal back before the shell took the job.
  EXPECT_LT(shell.pty().drawn().find("\x1b[?7h", before_stop), stopped_at);

  shell.type("fg\r");
  ASSERT_TRUE(shows_again(shell, where));
  if (where == Where::title) {
    shell.type(keys::kSpace);
    ASSERT_TRUE(shell.await_menu({1, 1}));
  }
  shell.type(keys::kDown);
  EXPECT_TRUE(shell.await_menu({1, 2}));

  shell.type(keys::kEscape);
  ASSERT_TRUE(shell.await_picture(Picture(installed_image("tav3.dat"))));
  const std::size_t before_end = shell.pty().drawn().size();
  shell.type(keys::kSpace);
  ASSERT_TRUE(await_drawn(shell, before_end, kShellPrompt));
  shell.type("exit\r");
  EXPECT_TRUE(exited_with_zero(shell.await_exit()));
}

INSTANTIATE_TEST_SUITE_P(Stops, UnderJobControl,
                         ::testing::Values(JobStop{"CtrlZInTheMenu", Where::menu, false},
                                           JobStop{"CtrlZDuringTheTitle", Where::title, false},
                                           JobStop{"SigtstpInTheMenu", Where::menu, true},
                                           JobStop{"SigtstpDuringTheTitle", Where::title, true}),
                         [](const ::testing::TestParamInfo<JobStop>& c) { return c.param.name; });

struct NoJobControl {
  const char* name;
  bool through_shell;  // started by `bash -c`, else as the leader of its own session
  Where where;
};

void PrintTo(const NoJobControl& c, std::ostream* out) {
  *out << c.name;
}

PtyOptions started(const NoJobControl& c, const TempDir& home) {
  PtyOptions options = installed_command(home);
  if (c.through_shell) {
    // The shell stays the program's parent: a command follows it.
    options.args = {"-c", options.program + "; true"};
    options.program = "/bin/bash";
  }
  return options;
}

class WithoutJobControl : public ::testing::TestWithParam<NoJobControl> {};

TEST_P(WithoutJobControl, CtrlZChangesNothing) {
  TempDir home;
  TavelinSession tavelin(started(GetParam(), home));
  ASSERT_TRUE(reach(tavelin, GetParam().where));
  ASSERT_TRUE(tavelin.await_idle());
  const std::size_t before_stop = tavelin.pty().drawn().size();
  tavelin.type(keys::kCtrlZ);
  if (GetParam().where == Where::title) {
    tavelin.type(keys::kSpace);
    ASSERT_TRUE(tavelin.await_menu({1, 1}));
  }
  tavelin.type(keys::kDown);
  EXPECT_TRUE(tavelin.await_menu({1, 2}));
  if (GetParam().where == Where::menu) {
    // (After the title the viewer hands the terminal back on its way out.)
    EXPECT_EQ(tavelin.pty().drawn().find("\x1b[?7h", before_stop), std::string::npos)
        << "the terminal was handed back";
  }
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WithoutJobControl,
    ::testing::Values(NoJobControl{"SessionLeaderInTheMenu", false, Where::menu},
                      NoJobControl{"SessionLeaderDuringTheTitle", false, Where::title},
                      NoJobControl{"BashDashCInTheMenu", true, Where::menu},
                      NoJobControl{"BashDashCDuringTheTitle", true, Where::title}),
    [](const ::testing::TestParamInfo<NoJobControl>& c) { return c.param.name; });

}  // namespace
}  // namespace tavelin::e2e
