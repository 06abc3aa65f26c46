// The serving account made as the README says, with its login program as
// its shell: whoever enters it, a visitor over ssh or a local user, reaches
// the catalogue or nothing, and visitors cannot read each other's programs.
// Each test makes an account of its own and removes it; making one needs
// root.
#include "serving_account.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "private_sshd.h"
#include "process_table.h"
#include "scoped_environment.h"
#include "tavelin_session.h"
#include "typed_keys.h"

#if !defined(TAVELIN_E2E_EXAMPLES_DIR) || !defined(TAVELIN_E2E_README)
#error "the installed examples' directory and the README must be given"
#endif

namespace tavelin::e2e {
namespace {

using testing::PrivateSshd;
using testing::ServingAccount;

// An unprivileged local user: nobody, with no groups.
constexpr const char* kNobody = "65534";

// The command names of the account's processes now.
std::set<std::string> account_commands(const ServingAccount& account) {
  std::set<std::string> names;
  for (pid_t pid : testing::processes_of_user(account.uid())) {
    names.insert(testing::command_name(pid));
  }
  return names;
}

// Nothing of the account runs but the catalogue and its viewer (and sshd's
// own process of a session, which serves its connection as the account).
::testing::AssertionResult only_the_catalogue_runs(const ServingAccount& account) {
  for (const std::string& name : account_commands(account)) {
    if (name != "tavelin" && name != "tav2.dat" && name != "sshd" && !name.empty()) {
      return ::testing::AssertionFailure() << "the account runs " << name;
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs `words` as the account, outside any session, standard output to
// the test: whether it ended with status 0, and what it said.
std::pair<bool, std::string> run_as(const ServingAccount& account,
                                    const std::vector<std::string>& words) {
  PtyOptions options;
  options.program = "/usr/bin/setpriv";
  options.args = {"--reuid=" + std::to_string(account.uid()),
                  "--regid=" + std::to_string(account.uid()), "--clear-groups"};
  options.args.insert(options.args.end(), words.begin(), words.end());
  testing::PtySession run(options);
  const std::optional<int> status = run.await_exit(kPatience);
  return {status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0, run.said()};
}

// The title shows, or the menu behind it.
::testing::AssertionResult shows_the_catalogue(TavelinSession& tavelin) {
  const Picture title(installed_image("tav1.dat"));
  return tavelin.await([&](const VtermScreen& term) {
    if (shows(term, title)) return ::testing::AssertionSuccess();
    return shows_brand_menu(term, {1, 1}, tavelin.started());
  });
}

class ServingAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = testing::accounts_unavailable()) {
      GTEST_SKIP() << *why;
    }
    // The account runs the installed tree: a copy every user can reach,
    // which installed() names from here on.
    reachable_.emplace(installed(""));
    prefix_.emplace();
    prefix_->set("TAVELIN_E2E_PREFIX", reachable_->path().c_str());
    account_.emplace(read_file(TAVELIN_E2E_README), installed(TAVELIN_E2E_PROGRAM_DIR));
  }

  std::optional<testing::ReachableCopy> reachable_;
  std::optional<testing::ScopedEnvironment> prefix_;
  std::optional<ServingAccount> account_;
};

// What a way into the account ends in.
enum class Outcome {
  catalogue,  // the catalogue on the terminal
  refusal,    // the catalogue's one line that there is no terminal (su -c
              // runs its command without one), status 1
  refused,    // the way itself refuses a non-root user, status not 0
};

struct Entry {
  const char* name;
  std::vector<std::string> command;  // as nobody; "ACCOUNT" stands for the account
  Outcome outcome;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.name;
}

class LocalUser : public ServingAccountTest, public ::testing::WithParamInterface<Entry> {};

// A local user tries to get a shell of the account: su asks no password
// (the account has none), so what runs is the account's shell.
TEST_P(LocalUser, EnteringTheAccountGetsTheCatalogueOrNothing) {
  PtyOptions options;
  options.program = "/usr/bin/setpriv";
  options.args = {"--reuid=" + std::string(kNobody), "--regid=" + std::string(kNobody),
                  "--clear-groups"};
  for (const std::string& word : GetParam().command) {
    options.args.push_back(word == "ACCOUNT" ? account_->name() : word);
  }
  options.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=/"};
  options.directory = "/";
  options.streams_on_terminal = true;
  TavelinSession session(options);
  if (GetParam().outcome == Outcome::catalogue) {
    ASSERT_TRUE(shows_the_catalogue(session));
    EXPECT_TRUE(only_the_catalogue_runs(*account_));
  } else {
    const std::optional<int> status = session.await_exit();
    ASSERT_TRUE(status);
    const std::string& drawn = session.pty().drawn();
    const bool refusal = drawn.find("tavelin: there is no terminal: ") != std::string::npos;
    if (GetParam().outcome == Outcome::refusal) {
      EXPECT_TRUE(refusal) << drawn;
      EXPECT_TRUE(exited_with(status, 1));
    } else {
      EXPECT_FALSE(refusal) << drawn;
      EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    }
    EXPECT_TRUE(account_commands(*account_).empty());
  }
  EXPECT_EQ(session.pty().drawn().find("uid="), std::string::npos) << session.pty().drawn();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LocalUser,
    ::testing::Values(Entry{"Su", {"su", "ACCOUNT"}, Outcome::catalogue},
                      Entry{"SuLogin", {"su", "-", "ACCOUNT"}, Outcome::catalogue},
                      Entry{
                          "SuAnotherShell", {"su", "-s", "/bin/sh", "ACCOUNT"}, Outcome::catalogue},
                      Entry{"SuWithACommand", {"su", "ACCOUNT", "-c", "id"}, Outcome::refusal},
                      Entry{"SuAnotherShellWithACommand",
                            {"su", "-s", "/bin/sh", "ACCOUNT", "-c", "id"},
                            Outcome::refusal},
                      Entry{"Runuser", {"runuser", "-u", "ACCOUNT", "--", "sh"}, Outcome::refused},
                      Entry{"RunuserWithACommand",
                            {"runuser", "-u", "ACCOUNT", "--", "sh", "-c", "id"},
                            Outcome::refused}),
    [](const ::testing::TestParamInfo<Entry>& entry) { return entry.param.name; });

// The account's shell is the installed login program, which no
// /etc/shells lists.
TEST_F(ServingAccountTest, ItsShellIsTheLoginProgramAndNoListedShell) {
  EXPECT_EQ(account_->shell(), installed(TAVELIN_E2E_PROGRAM_DIR "/tavelin-login"));
  EXPECT_EQ(read_file("/etc/shells").find(account_->shell()), std::string::npos);
}

// The account's home is the installed program's directory, root's: the
// account can neither write there nor make a file of its own in it.
TEST_F(ServingAccountTest, CannotWriteItsHome) {
  const passwd* entry = ::getpwnam(account_->name().c_str());
  ASSERT_NE(entry, nullptr);
  const std::string home = entry->pw_dir;
  EXPECT_EQ(home, installed(TAVELIN_E2E_PROGRAM_DIR));
  const std::string before = directory_listing(home);
  EXPECT_FALSE(run_as(*account_, {"/usr/bin/touch", home + "/written"}).first);
  EXPECT_FALSE(run_as(*account_, {"/usr/bin/touch", home + "/tavelin"}).first);
  EXPECT_EQ(directory_listing(home), before);
}

// Visitors of the account through the private sshd configured by the
// installed example.
class ServedAccount : public ServingAccountTest {
 protected:
  void SetUp() override {
    ServingAccountTest::SetUp();
    if (IsSkipped()) return;
    if (const std::optional<std::string> why = testing::sshd_unavailable()) {
      GTEST_SKIP() << "sshd cannot run here: " << *why;
    }
    sshd_.emplace(testing::example_config_for(
        read_file(installed(TAVELIN_E2E_EXAMPLES_DIR "/tavelin-sshd.conf")), account_->name(),
        installed("bin/tavelin")));
  }

  // A visitor with a terminal, sending `sent` (NAME=value words, or none)
  // and asking to run `command` (none when empty).
  PtyOptions visitor(const std::string& sent, const std::string& command = "") {
    std::vector<std::string> options{"-tt"};
    if (!sent.empty()) options.insert(options.end(), {"-o", "SetEnv=" + sent});
    PtyOptions pty;
    pty.program = PrivateSshd::client();
    pty.args = sshd_->client_args(options, account_->name());
    if (!command.empty()) pty.args.push_back(command);
    pty.environment = {"HOME=" + (home_ / "."), "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    pty.directory = home_ / ".";
    pty.streams_on_terminal = true;
    return pty;
  }

  TempDir home_;
  std::optional<PrivateSshd> sshd_;
};

// Whatever a visitor asks sshd to run, the catalogue starts, and nothing
// but the catalogue runs for the session: no shell, not even an idle one
// between sshd and the program.
TEST_F(ServedAccount, AnyCommandAVisitorAsksForShowsTheCatalogue) {
  for (const char* command : {"", "/bin/sh", "id"}) {
    SCOPED_TRACE(std::string("command: ") + command);
    TavelinSession tavelin(visitor("LANG=C.UTF-8", command));
    ASSERT_TRUE(shows_the_catalogue(tavelin)) << sshd_->log();
    EXPECT_TRUE(only_the_catalogue_runs(*account_));
    EXPECT_EQ(tavelin.pty().drawn().find("uid="), std::string::npos);
    tavelin.type(keys::kSpace);
    ASSERT_TRUE(tavelin.await_menu({1, 1}));
    EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  }
}

// A visitor whose ssh sends no locale at all gets the login program's
// UTF-8: box characters and Turkish letters.
TEST_F(ServedAccount, AVisitorSendingNoLocaleGetsUtf8) {
  TavelinSession tavelin(visitor(""));
  ASSERT_TRUE(tavelin.pass_title());
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

// A process of the account (what a second visitor's session runs as) may
// read its own environment through /proc, but not the first visitor's
// program's, which holds the visitor's address.
TEST_F(ServedAccount, AnotherProcessOfTheAccountCannotReadAVisitorsEnvironment) {
  TavelinSession tavelin(visitor("LANG=C.UTF-8"));
  ASSERT_TRUE(tavelin.pass_title());
  std::vector<pid_t> programs;
  for (pid_t pid : testing::processes_of_user(account_->uid())) {
    if (testing::command_name(pid) == "tavelin") programs.push_back(pid);
  }
  ASSERT_EQ(programs.size(), 1u);
  const auto [own_read, own] = run_as(*account_, {"/bin/cat", "/proc/self/environ"});
  EXPECT_TRUE(own_read) << own;
  const auto [other_read, other] =
      run_as(*account_, {"/bin/cat", "/proc/" + std::to_string(programs[0]) + "/environ"});
  EXPECT_FALSE(other_read);
  EXPECT_EQ(other.find("SSH_"), std::string::npos) << other;
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

}  // namespace
}  // namespace tavelin::e2e
