/*
 * Filters the environment's locale variables through one test of form, which the lookup, the list
 * filter and the clean-up share. The clean-up edits the process's own environment, so it has to
 * run before the C library or a child reads those variables.
 */
#include "messages/locale_name.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tavelin {
namespace {

// The C library refuses longer names itself; gettext makes paths of them.
constexpr std::size_t kLongestName = 255;

bool letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool allowed(char c) {
  return letter_or_digit(c) || c == '-' || c == '_' || c == '.' || c == '@';
}

// The names of the variables that name a locale: LANG, and every LC_* set.
std::vector<std::string> locale_variables_set() {
  // The names are copied out first, because the caller's unsetenv changes environ, which must not
  // happen while it is being walked.
  std::vector<std::string> names{"LANG"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::size_t equals = variable.find('=');
    if (variable.starts_with("LC_") && equals != std::string_view::npos) {
      names.emplace_back(variable.substr(0, equals));
    }
  }
  return names;
}

}  // namespace

bool well_formed_locale_name(std::string_view name) {
  if (name.empty() || name.size() > kLongestName || !letter_or_digit(name.front())) return false;
  for (const char c : name) {
    if (!allowed(c)) return false;
  }
  const std::size_t at = name.find('@');
  if (at != std::string_view::npos && name.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  return name.find("..") == std::string_view::npos;
}

std::string well_formed_languages(std::string_view list) {
  std::string kept;
  // "tr:../x:en_GB" becomes "tr:en_GB": the middle entry fails on its leading dot. The last entry
  // has no colon, so the whole rest is removed and the loop ends.
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (well_formed_locale_name(entry)) {
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return kept;
}

std::string_view locale_from_environment(std::initializer_list<const char*> variables) {
  for (const char* variable : variables) {
    const char* value = std::getenv(variable);
    // The view points at the whole value in the environment, with its zero byte behind it, so its
    // data() serves as a C string until that variable is changed.
    if (value != nullptr && well_formed_locale_name(value)) return value;
  }
  return {};
}

void forget_malformed_locale_names() {
  for (const std::string& name : locale_variables_set()) {
    const char* value = std::getenv(name.c_str());
    if (value != nullptr && !well_formed_locale_name(value)) ::unsetenv(name.c_str());
  }
  if (const char* languages = std::getenv("LANGUAGE"); languages != nullptr) {
    const std::string kept = well_formed_languages(languages);
    if (kept.empty()) {
      ::unsetenv("LANGUAGE");
    } else if (kept != languages) {
      ::setenv("LANGUAGE", kept.c_str(), 1);
    }
  }
}

}  // namespace tavelin
