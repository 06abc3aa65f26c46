// The program's own texts (the command line's help and errors, the notices
// and the refusals) in the user's language, through gettext: English in the
// source and wherever no catalogue answers, the catalogue of the language
// that LANGUAGE, LC_ALL, LC_MESSAGES or LANG names otherwise. The screens'
// texts never go through here: they read the same in every language.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavelin {

// Marks a text for the catalogues where it is kept for later, in a table;
// it is translated where it is used.
constexpr const char* N_(const char* english) {
  return english;
}

// The user's language's form of `english`, in UTF-8, with any control
// character written out as user text is (ESC as ^[): not even a wrong
// catalogue can act on the terminal. The locale and the catalogue are read
// at the first call, so a run that prints no message pays nothing for them.
const char* translate(const char* english);

// The system's description of error number `error` (strerror), in the
// user's language as the C library has it, in UTF-8, control characters
// written out.
std::string reason_of(int error);

// `format` with its arguments in place: each "%s" takes the next one, "%2$s"
// the second, so a translation can put them in its own order; "%%" is "%".
std::string fill_in(std::string_view format, std::initializer_list<std::string_view> arguments);

}  // namespace tavelin
