#include "private_sshd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "process_table.h"

namespace tavelin::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kServer = "/usr/sbin/sshd";
constexpr const char* kClient = "/usr/bin/ssh";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";
// sshd's privilege separation directory, which it insists on as root.
constexpr const char* kPrivilegeSeparationDir = "/run/sshd";

constexpr auto kCommandLimit = 10s;  // ssh-keygen, sshd -T
constexpr auto kStartLimit = 10s;    // until sshd listens
constexpr auto kStopLimit = 5s;      // after SIGTERM, before SIGKILL
constexpr int kPortAttempts = 5;     // a port found free may be taken before sshd binds it

struct CommandResult {
  int status = -1;  // the wait status; -1 when the command had to be killed
  std::string output;
};

// In the child between fork and exec: standard input from /dev/null, the
// output to `out`, nothing else open, no signal ignored or blocked.
[[noreturn]] void exec_with_output(const std::vector<std::string>& words, int out) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(out, STDERR_FILENO);
  ::close_range(3, ~0U, 0);
  for (int signo = 1; signo < NSIG; ++signo) {
    if (signo != SIGKILL && signo != SIGSTOP) ::signal(signo, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits for `pid` to end within `limit`; its wait status, or nothing.
std::optional<int> await_end(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() >= until) return std::nullopt;
    sleep_briefly();
  }
}

// Runs a command to its end, within kCommandLimit, and takes what it says.
CommandResult run_command(const std::vector<std::string>& words) {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) exec_with_output(words, fds[1]);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    throw std::runtime_error("fork failed");
  }
  CommandResult result;
  const auto until = Clock::now() + kCommandLimit;
  for (char bytes[4096]; Clock::now() < until;) {
    pollfd readable{fds[0], POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fds[0], bytes, sizeof bytes);
    if (n <= 0) break;
    result.output.append(bytes, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (const std::optional<int> status = await_end(pid, 1s)) {
    result.status = *status;
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return result;
}

std::string run_or_throw(const std::vector<std::string>& words) {
  CommandResult result = run_command(words);
  if (result.status != 0) {
    throw std::runtime_error(words[0] + " failed: " + result.output);
  }
  return result.output;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string make_directory() {
  std::string pattern = (fs::temp_directory_path() / "tavelin-sshd-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void make_key(const std::string& path) {
  run_or_throw({kKeygen, "-q", "-t", "ed25519", "-N", "", "-C", "tavelin-test", "-f", path});
}

// A port of 127.0.0.1 that nothing listens on now, as the kernel picks one.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no free port on 127.0.0.1");
  return ntohs(address.sin_port);
}

// The server's own settings, after the included text, which comes first:
// sshd takes the first value it reads of a keyword.
std::string server_config(const std::string& directory) {
  std::string config = "Include " + directory + "/included.conf\n";
  config += "ListenAddress 127.0.0.1\n";
  config += "HostKey " + directory + "/host_key\n";
  config += "AuthorizedKeysFile " + directory + "/authorized_keys\n";
  config += "PidFile none\n";
  // No PAM: the account running the tests may have no password, or a
  // locked one; the key alone logs in.
  config += "UsePAM no\n";
  config += "KbdInteractiveAuthentication no\n";
  config += "PermitRootLogin prohibit-password\n";
  // The temporary directory lies in one that anyone may write to.
  config += "StrictModes no\n";
  // Many clients log in at the same moment.
  config += "MaxStartups 1000\n";
  config += "AcceptEnv LANG LC_* TAVELIN_*\n";
  config += "LogLevel VERBOSE\n";
  return config;
}

// `text` with its one occurrence of `from` replaced by `to`.
std::string replace_once(std::string text, std::string_view from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    throw std::runtime_error("the example does not hold exactly one \"" + std::string(from) + "\"");
  }
  return text.replace(at, from.size(), to);
}

}  // namespace

std::string example_config_for(const std::string& example, const std::string& user,
                               const std::string& command) {
  const std::string for_user =
      replace_once(example, "Match User tavelin\n", "Match User " + user + "\n");
  return replace_once(for_user, "ForceCommand /usr/bin/tavelin\n",
                      "ForceCommand " + command + "\n");
}

std::optional<std::string> sshd_unavailable() {
  for (const char* program : {kServer, kClient, kKeygen}) {
    if (::access(program, X_OK) != 0) {
      return std::string(program) + " is not installed (Debian: openssh-server, openssh-client)";
    }
  }
  return std::nullopt;
}

std::string current_user() {
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr) throw std::runtime_error("this process's user has no name");
  return entry->pw_name;
}

PrivateSshd::PrivateSshd(const std::string& included_config) : directory_(make_directory()) {
  try {
    make_key(directory_ + "/host_key");
    make_key(directory_ + "/client_key");
    write_file(directory_ + "/authorized_keys", read_whole(directory_ + "/client_key.pub"));
    // Another account reads the public key too; nobody may list the rest.
    ::chmod(directory_.c_str(), 0711);
    ::chmod((directory_ + "/authorized_keys").c_str(), 0644);
    write_file(directory_ + "/included.conf", included_config);
    write_file(directory_ + "/sshd_config", server_config(directory_));
    if (::geteuid() == 0) ::mkdir(kPrivilegeSeparationDir, 0755);
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
      if (start_on(free_port())) return;
    }
    throw std::runtime_error("sshd found no free port:\n" + log());
  } catch (...) {
    stop();
    throw;
  }
}

PrivateSshd::~PrivateSshd() {
  stop();
}

bool PrivateSshd::start_on(int port) {
  const std::string log_path = directory_ + "/sshd.log";
  const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log_fd < 0) throw std::runtime_error("cannot create " + log_path);
  const std::vector<std::string> words{
      kServer, "-D", "-e", "-f", directory_ + "/sshd_config", "-p", std::to_string(port)};
  pid_ = ::fork();
  if (pid_ == 0) exec_with_output(words, log_fd);
  ::close(log_fd);
  if (pid_ < 0) throw std::runtime_error("fork failed");
  const std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port) + ".";
  for (const auto until = Clock::now() + kStartLimit; Clock::now() < until; sleep_briefly()) {
    if (log().find(listening) != std::string::npos) {
      port_ = port;
      return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (log().find("Address already in use") != std::string::npos) return false;
      throw std::runtime_error("sshd did not start:\n" + log());
    }
  }
  throw std::runtime_error("sshd did not listen within 10 s:\n" + log());
}

// The server first, by its own id, then any connection of it still open:
// those are its children and outlive it otherwise.
void PrivateSshd::stop() {
  if (pid_ > 0) {
    const std::vector<pid_t> connections = children_of(pid_);
    ::kill(pid_, SIGTERM);
    if (!await_end(pid_, kStopLimit)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    for (pid_t connection : connections) ::kill(connection, SIGKILL);
  }
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

std::string PrivateSshd::log() const {
  return read_whole(directory_ + "/sshd.log");
}

std::string PrivateSshd::effective_config(const std::string& user) const {
  return run_or_throw({kServer, "-T", "-f", directory_ + "/sshd_config", "-C",
                       "user=" + user + ",host=localhost,addr=127.0.0.1"});
}

std::string PrivateSshd::client() {
  return kClient;
}

std::vector<std::string> PrivateSshd::client_args(const std::vector<std::string>& options) const {
  return client_args(options, current_user());
}

std::vector<std::string> PrivateSshd::client_args(const std::vector<std::string>& options,
                                                  const std::string& user) const {
  std::vector<std::string> args{
      "-F", "none", "-i", directory_ + "/client_key", "-p", std::to_string(port_)};
  for (const char* option :
       {"IdentitiesOnly=yes", "IdentityAgent=none", "BatchMode=yes", "StrictHostKeyChecking=no",
        "UserKnownHostsFile=/dev/null", "LogLevel=ERROR", "ConnectTimeout=10"}) {
    args.insert(args.end(), {"-o", option});
  }
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(user + "@127.0.0.1");
  return args;
}

}  // namespace tavelin::testing
