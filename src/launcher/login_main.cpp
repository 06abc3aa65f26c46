// The serving account's login program, set as its shell: whatever it is
// asked to run (sshd's `-c COMMAND` for a forced command or a visitor's
// command, su's `-c`, a login's "-" name, cron's job), it starts the
// catalogue and nothing else. It is in no /etc/shells, so su and chsh
// treat the account as having a restricted shell.
//
// The program gets a clean environment: the terminal's and the locale's
// variables and its own, nothing else of whoever entered (a local user
// coming in by su brings theirs, TERMINFO and TZ among them, which would
// name files for the account's program to read). A visitor who sends no
// locale gets a UTF-8 screen; the names they send win.
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "launcher/start_program.h"
#include "messages/locale_name.h"

#if !defined(TAVELIN_PROGRAM_FROM_HERE) || !defined(TAVELIN_COMPANIONS_FROM_HERE) || \
    !defined(TAVELIN_INSTALLED_PROGRAM) || !defined(TAVELIN_INSTALLED_COMPANIONS)
#error "the installed places must be given"
#endif

namespace {

constexpr const char* kDefaultLocale = "C.UTF-8";

bool kept_for_the_program(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
  for (const std::string_view kept :
       {"TERM", "COLORTERM", "NO_COLOR", "COLUMNS", "LINES", "LANG", "LANGUAGE"}) {
    if (name == kept) return true;
  }
  return name.starts_with("LC_") || name.starts_with("TAVELIN_");
}

bool locale_named() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main() {
  tavelin::forget_malformed_locale_names();
  if (!locale_named()) ::setenv("LANG", kDefaultLocale, 1);
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (kept_for_the_program(*entry)) environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  static char name[] = "tavelin";
  char* const arguments[] = {name, nullptr};
  const tavelin::InstalledPlaces places{TAVELIN_PROGRAM_FROM_HERE, TAVELIN_COMPANIONS_FROM_HERE,
                                        TAVELIN_INSTALLED_PROGRAM, TAVELIN_INSTALLED_COMPANIONS};
  tavelin::start_program(places, arguments, environment.data());
  return 1;
}
