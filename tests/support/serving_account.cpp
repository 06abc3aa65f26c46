/*
 * Makes a real user account by running the adduser and passwd lines found in a README, and deletes
 * it again with userdel. account_steps turns the text into word lists with the account name and
 * program paths swapped in; ServingAccount runs them in order, repeating a step that fails, then
 * takes the uid from the user database. made_ tells remove, called by the destructor or a failing
 * constructor, whether there is an account to delete. ReachableCopy is independent of this and
 * manages a directory under /tmp.
 */
#include "serving_account.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "process_table.h"

namespace tavelin::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kServingSection = "## Serving it over ssh";
constexpr std::string_view kInstalledProgramDir = "/usr/libexec/tavelin";
constexpr int kAttempts = 5;  // the user database may be locked by another run for a moment

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  // A file that is empty or cannot be opened gives an empty string, not an error.
  all << in.rdbuf();
  return all.str();
}

// Runs `words` to their end, standard input from /dev/null; the wait status
// and what they said.
std::pair<int, std::string> run(const std::vector<std::string>& words) {
  // The name holds only the process id, so calls within one process must not overlap.
  const std::string log =
      (fs::temp_directory_path() / ("tavelin-account-" + std::to_string(::getpid()) + ".log"))
          .string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error shares the open file, and so the write position, with standard output; this has
  // to come after the open it duplicates.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Stays -1 when the program could not be started, which callers see as a failure like any other
  // non-zero status.
  int status = -1;
  if (failed == 0) ::waitpid(pid, &status, 0);
  std::string said = read_whole(log);
  ::unlink(log.c_str());
  return {status, said};
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The first block of commands in the README's serving section.
std::string serving_commands(const std::string& readme) {
  const std::size_t section = readme.find(kServingSection);
  const std::size_t open = readme.find("\n```\n", section);
  const std::size_t close = readme.find("\n```\n", open + 1);
  if (section == std::string::npos || open == std::string::npos || close == std::string::npos) {
    throw std::runtime_error("the README has no serving steps");
  }
  // The fence and its newlines are five characters. With open at 10 and close at 30 this takes 16
  // characters from 15 on, up to and including the newline at 30.
  return readme.substr(open + 5, close - open - 4);
}

// A name no other run uses: the process id and a count, in adduser's rules.
std::string unique_name() {
  // Process 4321 gets tavelin-t4321-0, then tavelin-t4321-1; the atomic count keeps threads apart
  // too.
  static std::atomic<int> count{0};
  return "tavelin-t" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

std::optional<std::string> accounts_unavailable() {
  if (::geteuid() != 0) return "making an account needs root";
  for (const char* program : {"/usr/sbin/adduser", "/usr/sbin/userdel", "/usr/bin/passwd"}) {
    if (::access(program, X_OK) != 0) return std::string(program) + " is not installed";
  }
  return std::nullopt;
}

std::vector<std::vector<std::string>> account_steps(const std::string& readme,
                                                    const std::string& name,
                                                    const std::string& program_dir) {
  std::vector<std::vector<std::string>> steps;
  std::istringstream lines(serving_commands(readme));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> words = words_of(line);
    if (words.empty() || (words[0] != "adduser" && words[0] != "passwd")) continue;
    // The last word must be the account, since it is about to be overwritten with the test's name.
    if (words.back() != "tavelin") throw std::runtime_error("not for the account: " + line);
    words.back() = name;
    for (std::string& word : words) {
      // Only a word that begins with the directory changes: with /tmp/a as program_dir,
      // /usr/libexec/tavelin/x becomes /tmp/a/x.
      if (word.starts_with(kInstalledProgramDir)) {
        word.replace(0, kInstalledProgramDir.size(), program_dir);
      }
    }
    steps.push_back(words);
  }
  if (steps.empty()) throw std::runtime_error("the README's serving steps make no account");
  return steps;
}

ServingAccount::ServingAccount(const std::string& readme, const std::string& program_dir)
    : name_(unique_name()) {
  try {
    for (const std::vector<std::string>& step : account_steps(readme, name_, program_dir)) {
      std::pair<int, std::string> result;
      for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result = run(step);
        // Looked up whatever the exit status, so an account left by an adduser that reported
        // failure is still removed.
        if (step[0] == "adduser" && ::getpwnam(name_.c_str()) != nullptr) made_ = true;
        if (result.first == 0) break;
        ::sleep(1);
      }
      if (result.first != 0) throw std::runtime_error(step[0] + " failed: " + result.second);
    }
    const passwd* entry = ::getpwnam(name_.c_str());
    if (entry == nullptr) throw std::runtime_error("the steps made no account " + name_);
    uid_ = entry->pw_uid;
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the account is
    // removed here.
    remove();
    throw;
  }
}

ServingAccount::~ServingAccount() {
  remove();
}

std::string ServingAccount::shell() const {
  const passwd* entry = ::getpwnam(name_.c_str());
  return entry != nullptr ? entry->pw_shell : "";
}

// Nothing of the account may run when it goes: userdel refuses then.
void ServingAccount::remove() {
  if (!made_) return;
  // An entry with uid 0 is passed over, or the loop below would kill root's processes.
  if (const passwd* entry = ::getpwnam(name_.c_str()); entry != nullptr && entry->pw_uid != 0) {
    const uid_t uid = entry->pw_uid;
    // Each call of the lambda kills what it finds and returns it, so an empty list means that
    // nothing was running at that look.
    const std::vector<pid_t> left = await_none(
        [uid] {
          std::vector<pid_t> running = processes_of_user(uid);
          for (pid_t pid : running) ::kill(pid, SIGKILL);
          return running;
        },
        5s);
    (void)left;
  }
  // Success is judged by the name being gone from the user database, not by userdel's status.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    run({"userdel", name_});
    if (::getpwnam(name_.c_str()) == nullptr) break;
    ::sleep(1);
  }
  run({"groupdel", name_});  // userdel leaves it where the system keeps no user groups
  made_ = false;
}

ReachableCopy::ReachableCopy(const std::string& prefix) {
  // /tmp, not TMPDIR: the point is a place every user can enter.
  std::string pattern = "/tmp/tavelin-reachable-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp makes the directory for its owner alone; this opens it to everyone for reading and
  // entering.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::copy(prefix, path_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

ReachableCopy::~ReachableCopy() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<pid_t> processes_of_user(uid_t uid) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ended since the listing reads as empty, has no Uid line and is left out.
    std::istringstream status(read_whole(entry.path() / "status"));
    for (std::string line; std::getline(status, line);) {
      if (!line.starts_with("Uid:")) continue;
      // The line lists the real, effective, saved and file system ids in that order; the first is
      // compared.
      if (std::stoul(words_of(line.substr(4)).at(0)) == uid) found.push_back(std::stoi(name));
      break;
    }
  }
  return found;
}

}  // namespace tavelin::testing
