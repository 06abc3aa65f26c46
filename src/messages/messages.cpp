#include "messages/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "messages/locale_name.h"
#include "messages/visible_text.h"

#if !defined(TAVELIN_LOCALE_DIR) || !defined(TAVELIN_LOCALE_FROM_PROGRAM) || \
    !defined(TAVELIN_BUILD_PROGRAM_DIR) || !defined(TAVELIN_BUILD_LOCALE_DIR)
#error "the catalogues' directories must be given"
#endif

namespace tavelin {
namespace {

constexpr const char* kDomain = "tavelin";

// The first of the variables that name the locale of messages, as the C
// library reads them, that is well formed; nothing when none is.
const char* named_locale() {
  const std::string_view named = locale_from_environment({"LC_ALL", "LC_MESSAGES", "LANG"});
  return named.empty() ? nullptr : named.data();
}

// The locale of messages from the environment. A locale the user names but
// this machine has not generated (tr_TR.UTF-8 on a fresh system) still gets
// its language: the always-present C.UTF-8 stands in for it, and LANGUAGE,
// which gettext reads in any locale but "C", names the language, unless the
// user has set LANGUAGE already.
// Names that are not well formed (a path, say, which gettext would open a
// catalogue below) are forgotten first: the C library never reads them.
void use_users_locale() {
  forget_malformed_locale_names();
  if (std::setlocale(LC_MESSAGES, "") != nullptr) return;
  const char* named = named_locale();
  if (named == nullptr || std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return;
  ::setenv("LANGUAGE", named, 0);
}

// The directory of the running program, or empty when it cannot be read.
std::string program_directory() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof path) return {};
  const std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// Where the compiled catalogues are: in the build tree for the program
// built there, else where they are installed beside the program (found
// from the program's own place, so an installed tree can be moved).
std::string catalogue_directory() {
  const std::string program = program_directory();
  if (program.empty()) return TAVELIN_LOCALE_DIR;
  if (program == TAVELIN_BUILD_PROGRAM_DIR) return TAVELIN_BUILD_LOCALE_DIR;
  return program + "/" TAVELIN_LOCALE_FROM_PROGRAM;
}

bool open_catalogue() {
  use_users_locale();
  const std::string directory = catalogue_directory();
  ::bindtextdomain(kDomain, directory.c_str());
  // Always UTF-8, whatever the locale's set, the C library's own texts (the
  // system's error descriptions) too: every text is then written through
  // the terminal's character set like every other.
  ::bind_textdomain_codeset(kDomain, "UTF-8");
  ::bind_textdomain_codeset("libc", "UTF-8");
  return true;
}

void open_catalogue_once() {
  static const bool opened = open_catalogue();
  (void)opened;
}

}  // namespace

const char* translate(const char* english) {
  open_catalogue_once();
  // Kept for the run, one per text: callers hold on to what they get.
  static std::unordered_map<const char*, std::string> shown;
  const auto [entry, added] = shown.try_emplace(english);
  if (added) entry->second = visible_text(::dgettext(kDomain, english));
  return entry->second.c_str();
}

std::string reason_of(int error) {
  open_catalogue_once();
  return visible_text(std::strerror(error));
}

std::string fill_in(std::string_view format, std::initializer_list<std::string_view> arguments) {
  const auto argument = [&arguments](std::size_t index) {
    return index < arguments.size() ? arguments.begin()[index] : std::string_view{};
  };
  std::string text;
  std::size_t next = 0;  // the argument the next plain "%s" takes
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t sign = format.find('%', at);
    text.append(format.substr(at, sign - at));
    if (sign == std::string_view::npos) break;
    const std::string_view rest = format.substr(sign + 1);
    if (rest.starts_with('s')) {
      text.append(argument(next++));
      at = sign + 2;
    } else if (rest.size() >= 3 && rest[0] >= '1' && rest[0] <= '9' && rest.substr(1, 2) == "$s") {
      text.append(argument(static_cast<std::size_t>(rest[0] - '1')));
      at = sign + 4;
    } else {
      text += '%';  // "%%", or a lone sign
      at = sign + (rest.starts_with('%') ? 2 : 1);
    }
  }
  return text;
}

}  // namespace tavelin
