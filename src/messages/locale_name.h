// Locale names and language lists as they come from the environment, where
// over ssh a visitor sets them (sshd accepts LANG and LC_*): data, never a
// path. The C library builds paths of message catalogues from LANGUAGE and
// loads a locale from any absolute name, so only well-formed names are let
// through to it; anything else counts as not set.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavelin {

// Whether `name` has the form language[_TERRITORY][.codeset][@modifier]:
// up to 255 letters, digits and "-_.@", beginning with a letter or digit,
// at most one "@", no "..". So no "/", no control byte, nothing empty.
bool well_formed_locale_name(std::string_view name);

// A LANGUAGE list ("tr:en_GB") with every entry that is not well formed
// left out; empty when none is.
std::string well_formed_languages(std::string_view list);

// The first of `variables` that is set to a well-formed name; empty when
// none is.
std::string_view locale_from_environment(std::initializer_list<const char*> variables);

// Unsets every LC_* variable and LANG that is not well formed, and drops
// LANGUAGE's malformed entries (LANGUAGE itself when none is left), so that
// neither the C library nor a child reads them.
void forget_malformed_locale_names();

}  // namespace tavelin
