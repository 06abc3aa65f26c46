// The catalogue served by OpenSSH as the package's example configuration
// sets it up: a private sshd on 127.0.0.1 (its own host key, authorized key
// and configuration) whose one Match block is the installed example, pointed
// at the account running the tests and at the installed command. Real ssh
// clients log in, each in a pseudo-terminal of its own.
//
// Every session carries a mark of its own in its environment, which the
// program and its viewer inherit: what a session leaves behind is found by
// it, whoever has adopted the process.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    if (::geteuid() != 0) {
      GTEST_SKIP() << "the program makes itself non-dumpable, so only root can read the "
                      "environment by which a session's processes are found";
    }
    sshd_.emplace(example_for_this_installation());
  }

  // A client of the server, standard streams on its terminal, asking for
  // `options`; the session gets the marker and the visitor's `locale` as
  // LANG, the one variable of the locale most visitors' ssh sends (or, with
  // `locale` empty, `sent` alone: NAME=value words).
  PtyOptions client(const std::string& marker, std::vector<std::string> options,
                    const std::string& locale = "C.UTF-8", const std::string& sent = "") {
    const std::string lang = locale.empty() ? sent : "LANG=" + locale;
    options.insert(options.end(), {"-o", "SetEnv=" + lang + " " + marker});
    PtyOptions pty;
    pty.program = PrivateSshd::client();
    pty.args = sshd_->client_args(options);
    pty.environment = {"HOME=" + (home_ / "."), "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    pty.directory = home_ / ".";
    pty.streams_on_terminal = true;
    return pty;
  }
  // A visitor in a terminal, as `ssh -t` from one asks for a terminal there,
  // from a loopback address of its own (`source`, 1–250): the example
  // limits how many connections of one address may be logging in at once.
  PtyOptions visitor(const std::string& marker, int source = 1) {
    return client(marker, {"-tt", "-b", "127.0.1." + std::to_string(source)});
  }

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

// The title shows, or has already timed out into the menu; a key passes the
// title. Only while the title shows: in the menu a key that moves nothing
// stops its clock until the next move.
::testing::AssertionResult reaches_the_menu(TavelinSession& tavelin) {
  const Picture title(installed_image("tav1.dat"));
  bool on_the_title = false;
  const ::testing::AssertionResult shown = tavelin.await([&](const VtermScreen& term) {
    on_the_title = shows(term, title);
    if (on_the_title) return ::testing::AssertionSuccess();
    return shows_brand_menu(term, {1, 1}, tavelin.started());
  });
  if (!shown) return shown;
  if (on_the_title) tavelin.type(keys::kSpace);
  return tavelin.await_menu({1, 1});
}

// The title ends by itself and the menu follows, no key typed: so the
// menu's clock runs, however late the session got its title. The title's
// own 5 s come on top of the usual patience.
::testing::AssertionResult reaches_the_menu_by_itself(TavelinSession& tavelin) {
  return tavelin.await(
      [&](const VtermScreen& term) {
        return shows_brand_menu(term, {1, 1}, tavelin.started());
      },
      kPatience + 5s);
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
    sessions.push_back(std::make_unique<TavelinSession>(visitor(markers.back(), i + 1)));
  }
  for (int i = 0; i < kSessions; ++i) {
    ASSERT_TRUE(reaches_the_menu_by_itself(*sessions[i])) << "session " << i;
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

// macOS Terminal sends LC_CTYPE=UTF-8 and no LANG: a bare codeset, which
// this server has no locale of. It still means UTF-8: box characters and
// Turkish letters, which the menu check compares cell by cell.
TEST_F(ServedOverSsh, ABareUtf8CodesetGetsBoxesAndTurkishLetters) {
  const std::string marker = environment_marker(0);
  TavelinSession tavelin(client(marker, {"-tt"}, "", "LC_CTYPE=UTF-8"));
  ASSERT_TRUE(reaches_the_menu(tavelin));
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  EXPECT_TRUE(leaves_nothing({marker}));
}

// A message catalogue planted where a visitor's locale name would lead
// gettext if it were taken for a path: its one text would drive the
// visitor's terminal (a window title, red) in place of the refusal.
class PlantedCatalogue {
 public:
  explicit PlantedCatalogue(const std::string& directory)
      : messages_(directory + "/LC_MESSAGES"), watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    std::filesystem::create_directories(messages_);
    const std::string po = directory + "/planted.po";
    std::ofstream(po) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "msgid \"there is no terminal: run tavelin in a full-screen terminal "
                         "(over ssh: ssh -t)\"\nmsgstr \"\\033]0;PLANTED\\007\\033[31mPLANTED\"\n";
    const std::string compile = "msgfmt -o " + messages_ + "/tavelin.mo " + po;
    made_ = std::system(compile.c_str()) == 0;
    if (watch_ >= 0) ::inotify_add_watch(watch_, messages_.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~PlantedCatalogue() {
    if (watch_ >= 0) ::close(watch_);
  }
  PlantedCatalogue(const PlantedCatalogue&) = delete;
  PlantedCatalogue& operator=(const PlantedCatalogue&) = delete;

  bool ready() const { return made_ && watch_ >= 0; }
  // Whether anything has opened or read the catalogue since it was made.
  bool opened() const {
    char events[4096];
    return ::read(watch_, events, sizeof events) > 0;
  }

 private:
  std::string messages_;
  int watch_;
  bool made_ = false;
};

struct PlantedVisitor {
  const char* name;
  const char* lang;  // as the visitor's ssh sends it beside LC_MESSAGES
  const char* says;  // how the line starts
};

void PrintTo(const PlantedVisitor& visitor, std::ostream* out) {
  *out << visitor.name;
}

class LocaleNamedAsAPath : public ServedOverSsh,
                           public ::testing::WithParamInterface<PlantedVisitor> {};

// LC_MESSAGES=../../…/DIR: gettext would open DIR/LC_MESSAGES/tavelin.mo
// below the catalogues' directory. The name counts as not set.
TEST_P(LocaleNamedAsAPath, NeverOpensWhatItNames) {
  const PlantedCatalogue planted(home_ / "planted");
  ASSERT_TRUE(planted.ready());
  std::string path;
  for (int i = 0; i < 20; ++i) path += "../";  // from the catalogues' directory up to /
  path += (home_ / "planted").substr(1);
  const std::string marker = environment_marker(0);
  PtyOptions options =
      client(marker, {"-T"}, "", std::string("LC_MESSAGES=") + path + " LANG=" + GetParam().lang);
  options.streams_on_terminal = false;
  testing::PtySession ssh(options);
  const std::optional<int> status = ssh.await_exit(kPatience);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
  EXPECT_TRUE(ssh.said().starts_with(GetParam().says)) << ssh.said();
  EXPECT_EQ(ssh.said().find("PLANTED"), std::string::npos) << ssh.said();
  EXPECT_FALSE(planted.opened());
  EXPECT_TRUE(leaves_nothing({marker}));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LocaleNamedAsAPath,
    ::testing::Values(PlantedVisitor{"English", "C.UTF-8", "tavelin: there is no terminal: "},
                      PlantedVisitor{"Turkish", "tr_TR.UTF-8", "tavelin: uçbirim yok: "}),
    [](const ::testing::TestParamInfo<PlantedVisitor>& visitor) { return visitor.param.name; });

// Connections from one loopback address that never log in, all opened at
// once and held: what a single flooding address does.
class Flood {
 public:
  Flood(const char* source, int port, int count) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) break;
      sockets_.push_back(fd);
      received_.emplace_back();
      closed_.push_back(false);
      // Non-blocking: the connection is on its way (EINPROGRESS); one that
      // fails shows as closed.
      if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
    }
  }
  ~Flood() {
    for (int fd : sockets_) ::close(fd);
  }
  Flood(const Flood&) = delete;
  Flood& operator=(const Flood&) = delete;

  int opened() const { return static_cast<int>(sockets_.size()); }
  // How many of the connections the server holds open to log in: greeted
  // ("SSH-2.0-…") and not closed since. A connection sshd drops gets
  // "Exceeded MaxStartups" and its end; one the kernel still queues, nothing.
  int held() {
    int held = 0;
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
      if (open(i) && received_[i].starts_with("SSH-2.0-")) ++held;
    }
    return held;
  }
  // Waits, up to `limit`, until sshd has answered `count` of the
  // connections (a refused connect counts); the rest may wait in the
  // kernel's queues a few seconds more. Whether it did.
  bool answered_within(int count, std::chrono::milliseconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit;;) {
      int answered = 0;
      for (std::size_t i = 0; i < sockets_.size(); ++i) {
        if (!open(i) || !received_[i].empty()) ++answered;
      }
      if (answered >= count) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      testing::sleep_briefly();
    }
  }

 private:
  // Whether connection `i` is still open (or still connecting), after
  // taking what it has been sent.
  bool open(std::size_t i) {
    if (closed_[i]) return false;
    char bytes[256];
    ssize_t n = 0;
    while ((n = ::recv(sockets_[i], bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
      received_[i].append(bytes, static_cast<std::size_t>(n));
    }
    closed_[i] = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    return !closed_[i];
  }

  std::vector<int> sockets_;
  std::vector<std::string> received_;  // what each has been sent so far
  std::vector<bool> closed_;
};

// 500 connections from 127.0.0.2 at once: sshd keeps 10 of them (the
// example's per-address limit) and drops the rest, and a visitor from
// 127.0.0.1 meanwhile logs in and reaches the menu.
TEST_F(ServedOverSsh, AFloodFromOneAddressLeavesOthersServed) {
  constexpr int kFlood = 500;
  const std::string marker = environment_marker(0);
  {
    Flood flood("127.0.0.2", sshd_->port(), kFlood);
    ASSERT_EQ(flood.opened(), kFlood);
    // The flood in place, well within the example's 20 s of grace.
    ASSERT_TRUE(flood.answered_within(kFlood / 2, 10s)) << sshd_->log();
    EXPECT_LE(flood.held(), 10);
    TavelinSession tavelin(client(marker, {"-tt", "-b", "127.0.0.1"}));
    ASSERT_TRUE(reaches_the_menu(tavelin)) << sshd_->log();
    // The flood was there all along: sshd holds its ten and no more.
    EXPECT_GT(flood.held(), 0);
    EXPECT_LE(flood.held(), 10);
    EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  }
  EXPECT_TRUE(leaves_nothing({marker}));
}

}  // namespace
}  // namespace tavelin::e2e
