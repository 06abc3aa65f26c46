// A serving account made for one test exactly as the README's serving steps
// make "tavelin" (adduser, passwd), under a name of the test's own and with
// the installed tree's paths in place of /usr/libexec/tavelin, and removed
// again when the object goes, whatever happened. Needs root.
//
//   ServingAccount account(readme_text, installed_program_dir);
//   account.name(); account.uid();
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tavelin::testing {

// Why accounts cannot be made here (not root, adduser missing), or nothing.
std::optional<std::string> accounts_unavailable();

// The commands of the README's serving steps that make the account, word
// by word, for account `name` and the program directory `program_dir`.
// Throws when the README holds none.
std::vector<std::vector<std::string>> account_steps(const std::string& readme,
                                                    const std::string& name,
                                                    const std::string& program_dir);

class ServingAccount {
 public:
  ServingAccount(const std::string& readme, const std::string& program_dir);
  ~ServingAccount();
  ServingAccount(const ServingAccount&) = delete;
  ServingAccount& operator=(const ServingAccount&) = delete;

  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  // The account's shell, as its entry in the user database has it.
  std::string shell() const;

 private:
  void remove();

  std::string name_;
  uid_t uid_ = 0;
  bool made_ = false;
};

// A copy of the installed tree `prefix` that every user can reach, for
// tests in which the program runs as another user: the build tree may lie
// below a directory only its owner can enter (a private temporary
// directory, say). The installed tree finds everything relative to itself,
// so the copy works as the original. Removed again when the object goes.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& prefix);
  ~ReachableCopy();
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The processes running as user `uid` (real user id).
std::vector<pid_t> processes_of_user(uid_t uid);

}  // namespace tavelin::testing
