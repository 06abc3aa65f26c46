// The catalogue served by OpenSSH as the package's example configuration
// sets it up: a private sshd on 127.0.0.1 (its own host key, authorized key
// and configuration) whose one Match block is the installed example, pointed
// at the account running the tests and at the installed command. Real ssh
// clients log in, each in a pseudo-terminal of its own.
//
// Every session carries a mark of its own in its environment, which the
// program and its viewer inherit: what a session leaves behind is found by
// it, whoever has adopted the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "private_sshd.h"
#include "process_table.h"
#include "tavelin_session.h"
#include "typed_keys.h"

#ifndef TAVELIN_E2E_EXAMPLES_DIR
#error "TAVELIN_E2E_EXAMPLES_DIR must name the installed examples' directory"
#endif

namespace tavelin::e2e {
namespace {

using testing::PrivateSshd;

// The installed example for the account running the tests and the
// installed command.
std::string example_for_this_installation() {
  return testing::example_config_for(
      read_file(installed(TAVELIN_E2E_EXAMPLES_DIR "/tavelin-sshd.conf")), testing::current_user(),
      installed("bin/tavelin"));
}

std::string environment_marker(int session) {
  return "TAVELIN_TEST_SESSION=" + std::to_string(::getpid()) + "-" + std::to_string(session);
}

std::set<std::string> command_names(const std::vector<pid_t>& pids) {
  std::set<std::string> names;
  for (pid_t pid : pids) names.insert(testing::command_name(pid));
  return names;
}

class ServedOverSsh : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = testing::sshd_unavailable()) {
      GTEST_SKIP() << "sshd cannot run here: " << *why;
    }
    sshd_.emplace(example_for_this_installation());
  }

  // A client of the server, standard streams on its terminal, asking for
  // `options`; the session gets the marker and the visitor's `locale` as
  // LANG, the one variable of the locale most visitors' ssh sends.
  PtyOptions client(const std::string& marker, std::vector<std::string> options,
                    const std::string& locale = "C.UTF-8") {
    options.insert(options.end(), {"-o", "SetEnv=LANG=" + locale + " " + marker});
    PtyOptions pty;
    pty.program = PrivateSshd::client();
    pty.args = sshd_->client_args(options);
    pty.environment = {"HOME=" + (home_ / "."), "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    pty.directory = home_ / ".";
    pty.streams_on_terminal = true;
    return pty;
  }
  // A visitor in a terminal, as `ssh -t` from one asks for a terminal there.
  PtyOptions visitor(const std::string& marker) { return client(marker, {"-tt"}); }

  // Neither a process of the sessions nor a connection of the server is
  // left, within the time.
  ::testing::AssertionResult leaves_nothing(const std::vector<std::string>& markers) {
    const std::vector<pid_t> sessions = testing::await_none(
        [&] { return testing::processes_with_environment(markers); }, kPatience);
    const std::vector<pid_t> connections =
        testing::await_none([&] { return testing::children_of(sshd_->pid()); }, kPatience);
    if (sessions.empty() && connections.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "left after " << kPatience.count()
           << " ms: of the sessions: " << testing::describe_processes(sessions)
           << "; connections of sshd: " << testing::describe_processes(connections)
           << "\nsshd's log:\n"
           << sshd_->log();
  }

  TempDir home_;
  std::optional<PrivateSshd> sshd_;
};

// The title shows, or has already timed out into the menu; a key the menu
// ignores passes it.
::testing::AssertionResult reaches_the_menu(TavelinSession& tavelin) {
  const Picture title(installed_image("tav1.dat"));
  const ::testing::AssertionResult shown = tavelin.await([&](const VtermScreen& term) {
    if (shows(term, title)) return ::testing::AssertionSuccess();
    return shows_brand_menu(term, {1, 1}, tavelin.started());
  });
  if (!shown) return shown;
  tavelin.type(keys::kSpace);
  return tavelin.await_menu({1, 1});
}

// The menu's clock moves on, the rest of the menu as it was.
::testing::AssertionResult clock_ticks(TavelinSession& tavelin) {
  const std::string before = tavelin.screen().row_text(1);
  return tavelin.await([&](const VtermScreen& term) {
    if (term.row_text(1) == before) {
      return ::testing::AssertionFailure() << "the clock still shows " << before;
    }
    return shows_brand_menu(term, {1, 1}, tavelin.started());
  });
}

TEST_F(ServedOverSsh, TwentySessionsAtOnceReachTheMenuTickAndEndCleanly) {
  constexpr int kSessions = 20;
  std::vector<std::string> markers;
  std::vector<std::unique_ptr<TavelinSession>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    markers.push_back(environment_marker(i));
    sessions.push_back(std::make_unique<TavelinSession>(visitor(markers.back())));
  }
  for (int i = 0; i < kSessions; ++i) {
    ASSERT_TRUE(reaches_the_menu(*sessions[i])) << "session " << i;
    // The marker finds the session's program: its absence later means
    // something.
    EXPECT_EQ(command_names(testing::processes_with_environment({markers[i]})),
              std::set<std::string>{"tavelin"})
        << "session " << i;
  }
  for (int i = 0; i < kSessions; ++i) EXPECT_TRUE(clock_ticks(*sessions[i])) << "session " << i;
  for (int i = 0; i < kSessions; ++i) {
    EXPECT_TRUE(shuts_down_from_the_menu(*sessions[i])) << "session " << i;
    EXPECT_TRUE(terminal_given_back(sessions[i]->pty())) << "session " << i;
  }
  EXPECT_TRUE(leaves_nothing(markers));
}

struct Killing {
  const char* name;
  std::function<::testing::AssertionResult(TavelinSession&)> reach;
  std::set<std::string> running;  // the processes of the session there
};

void PrintTo(const Killing& killing, std::ostream* out) {
  *out << killing.name;
}

::testing::AssertionResult on_the_closing_screen(TavelinSession& tavelin) {
  if (auto menu = tavelin.pass_title(); !menu) return menu;
  tavelin.type(keys::kEscape);
  return tavelin.await_picture(Picture(installed_image("tav3.dat")));
}

class KilledClient : public ServedOverSsh, public ::testing::WithParamInterface<Killing> {};

// The visitor's ssh ends at once, without a word to the server: its
// connection closes, and with it the session's terminal.
TEST_P(KilledClient, LeavesNoProcessBehind) {
  const std::string marker = environment_marker(0);
  TavelinSession tavelin(visitor(marker));
  ASSERT_TRUE(GetParam().reach(tavelin));
  ASSERT_EQ(command_names(testing::processes_with_environment({marker})), GetParam().running);
  ::kill(tavelin.pty().pid(), SIGKILL);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), SIGKILL));
  EXPECT_TRUE(leaves_nothing({marker}));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KilledClient,
    ::testing::Values(
        Killing{"OnTheTitle",
                [](TavelinSession& tavelin) {
                  return tavelin.await_picture(Picture(installed_image("tav1.dat")));
                },
                {"tavelin", "tav2.dat"}},
        Killing{
            "InTheMenu", [](TavelinSession& tavelin) { return tavelin.pass_title(); }, {"tavelin"}},
        Killing{"OnTheClosingScreen", on_the_closing_screen, {"tavelin", "tav2.dat"}}),
    [](const ::testing::TestParamInfo<Killing>& killing) { return killing.param.name; });

struct Visitor {
  const char* name;
  const char* locale;  // as the visitor's ssh sends it; the server need not have it
  const char* says;    // how the line starts, in the visitor's language
};

void PrintTo(const Visitor& visitor, std::ostream* out) {
  *out << visitor.name;
}

class WithoutATerminal : public ServedOverSsh, public ::testing::WithParamInterface<Visitor> {};

// `ssh -T`: no terminal at the other end. One line on standard error that
// says so and names `ssh -t`, status 1, and not one byte meant for a
// terminal.
TEST_P(WithoutATerminal, OneLineSaysSoAndStatusIsOne) {
  const std::string marker = environment_marker(0);
  PtyOptions options = client(marker, {"-T"}, GetParam().locale);
  options.streams_on_terminal = false;
  testing::PtySession ssh(options);
  const std::optional<int> status = ssh.await_exit(kPatience);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
  const std::string& said = ssh.said();
  EXPECT_TRUE(said.starts_with(GetParam().says)) << said;
  EXPECT_NE(said.find("ssh -t"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  for (const unsigned char byte : said.substr(0, said.size() - 1)) {
    EXPECT_FALSE(byte < 0x20 || byte == 0x7f)
        << "control byte " << static_cast<int>(byte) << " in: " << said;
  }
  EXPECT_EQ(ssh.drawn(), "");
  EXPECT_TRUE(leaves_nothing({marker}));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WithoutATerminal,
    ::testing::Values(Visitor{"English", "C.UTF-8", "tavelin: there is no terminal: "},
                      Visitor{"Turkish", "tr_TR.UTF-8", "tavelin: uçbirim yok: "}),
    [](const ::testing::TestParamInfo<Visitor>& visitor) { return visitor.param.name; });

struct Forwarding {
  const char* name;
  // The client's request, given the server's port and the test's directory.
  std::function<std::vector<std::string>(int port, const TempDir& home)> request;
  const char* refusal;  // what the client says of it
};

void PrintTo(const Forwarding& forwarding, std::ostream* out) {
  *out << forwarding.name;
}

class ForwardingRequest : public ServedOverSsh, public ::testing::WithParamInterface<Forwarding> {};

// Each forwarding aims at a port that answers, sshd's own: allowed, the
// client would get its greeting or keep the forwarding open.
TEST_P(ForwardingRequest, IsRefused) {
  PtyOptions options = client(environment_marker(0), GetParam().request(sshd_->port(), home_));
  options.streams_on_terminal = false;
  testing::PtySession ssh(options);
  const std::optional<int> status = ssh.await_exit(kPatience);
  ASSERT_TRUE(status) << "the forwarding is still open: " << ssh.said();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255) << describe_status(*status);
  EXPECT_NE(ssh.said().find(GetParam().refusal), std::string::npos) << ssh.said();
  EXPECT_EQ(ssh.said().find("SSH-2.0-"), std::string::npos) << ssh.said();
  EXPECT_FALSE(file_exists(home_ / "socket"));
}

std::string to_sshd(int port) {
  return "127.0.0.1:" + std::to_string(port);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ForwardingRequest,
    ::testing::Values(Forwarding{"StdioToATcpPort",
                                 [](int port, const TempDir&) {
                                   return std::vector<std::string>{"-W", to_sshd(port)};
                                 },
                                 "stdio forwarding failed"},
                      Forwarding{"RemoteTcpPort",
                                 [](int port, const TempDir&) {
                                   return std::vector<std::string>{"-N", "-o",
                                                                   "ExitOnForwardFailure=yes", "-R",
                                                                   "0:" + to_sshd(port)};
                                 },
                                 "remote port forwarding failed for listen port"},
                      Forwarding{"RemoteUnixSocket",
                                 [](int port, const TempDir& home) {
                                   return std::vector<std::string>{
                                       "-N", "-o", "ExitOnForwardFailure=yes", "-R",
                                       home / "socket" + ":" + to_sshd(port)};
                                 },
                                 "remote port forwarding failed for listen path"}),
    [](const ::testing::TestParamInfo<Forwarding>& forwarding) { return forwarding.param.name; });

// What a client cannot see refused (an agent, X11, a tunnel device, the
// account's start files), sshd's own reading of the example shows; and the
// block ends with its file, so another account keeps the server's defaults.
TEST_F(ServedOverSsh, TheExampleAppliesToItsAccountAlone) {
  const std::string account = sshd_->effective_config(testing::current_user());
  for (const std::string& setting :
       {"forcecommand " + installed("bin/tavelin"), std::string("permittty yes"),
        std::string("permituserrc no"), std::string("disableforwarding yes"),
        std::string("allowagentforwarding no"), std::string("x11forwarding no"),
        std::string("allowtcpforwarding no"), std::string("allowstreamlocalforwarding no"),
        std::string("permittunnel no"), std::string("permitopen none"),
        std::string("permitlisten none")}) {
    EXPECT_NE(account.find("\n" + setting + "\n"), std::string::npos) << setting;
  }
  const std::string other = sshd_->effective_config("someone-else");
  for (const char* setting :
       {"forcecommand none", "disableforwarding no", "permitemptypasswords no"}) {
    EXPECT_NE(other.find("\n" + std::string(setting) + "\n"), std::string::npos) << setting;
  }
}

}  // namespace
}  // namespace tavelin::e2e
