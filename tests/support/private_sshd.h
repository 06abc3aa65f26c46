// OpenSSH's sshd run privately on 127.0.0.1 for a test or the bench: a free
// port, a host key, a client key and its authorized_keys, all in a temporary
// directory of its own, and a configuration that starts with the given
// text, as Debian's /etc/ssh/sshd_config starts by including
// sshd_config.d/*.conf. Nothing outside that directory is used or changed
// (but /run/sshd, which sshd needs when it runs as root, is made if it is
// missing), and the system's own sshd and port 22 play no part.
//
//   PrivateSshd sshd(match_block_text);
//   PtyOptions client;
//   client.program = sshd.client();
//   client.args = sshd.client_args({"-tt"});
//
// The clients log in with the key only, as the user running the test or
// as another account (sshd reads the authorized keys as that account, so
// they and their directory are readable to all; the private keys are not). The
// server is stopped by its own process id when the object goes, whatever
// happened.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavelin::testing {

// Why sshd cannot run on this machine (the server, the client or ssh-keygen
// is not installed), or nothing.
std::optional<std::string> sshd_unavailable();

// The name of the user this process runs as: the user the clients log in as.
std::string current_user();

// The package's example configuration `example` (its Match block for the
// account "tavelin", which forces /usr/bin/tavelin) for `user` and
// `command` instead; nothing else of it changes. Throws when the example
// does not hold each of the two lines exactly once.
std::string example_config_for(const std::string& example, const std::string& user,
                               const std::string& command);

class PrivateSshd {
 public:
  // Starts sshd and waits until it takes connections. Throws, with what
  // sshd logged, when it does not start.
  explicit PrivateSshd(const std::string& included_config);
  ~PrivateSshd();
  PrivateSshd(const PrivateSshd&) = delete;
  PrivateSshd& operator=(const PrivateSshd&) = delete;

  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  // What sshd has logged so far, for failure messages.
  std::string log() const;
  // The configuration as sshd applies it to a connection of `user` from
  // 127.0.0.1 (`sshd -T`): one "keyword value" line each, keywords in lower
  // case.
  std::string effective_config(const std::string& user) const;

  // The ssh client, and its arguments for a login at this server as `user`
  // (the user running the test by default): no configuration file, agent
  // or known-hosts file of the machine's, the private key alone, errors
  // only; `options` go before the destination.
  static std::string client();
  std::vector<std::string> client_args(const std::vector<std::string>& options) const;
  std::vector<std::string> client_args(const std::vector<std::string>& options,
                                       const std::string& user) const;

 private:
  bool start_on(int port);
  void stop();

  std::string directory_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tavelin::testing
