// The arguments of a translated text go where its language puts them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "messages/messages.h"

namespace tavelin {
namespace {

TEST(FillIn, PutsEachArgumentInItsPlace) {
  struct Case {
    std::string_view format;
    std::initializer_list<std::string_view> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"no argument", {}, "no argument"},
      {"'%s' and '%s'", {"a", "b"}, "'a' and 'b'"},
      {"%2$s before %1$s", {"first", "second"}, "second before first"},
      {"at %s: 100%%", {"once"}, "at once: 100%"},
      {"%s", {"%s, left as it came"}, "%s, left as it came"},  // arguments are not read again
      {"a lone %", {}, "a lone %"},
      {"%d is not ours", {"x"}, "%d is not ours"},
      {"%s and %s", {"only one"}, "only one and "},  // a missing argument is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format));
    EXPECT_EQ(fill_in(c.format, c.arguments), c.expected);
  }
}

// A program without its catalogues (a test program finds none) writes the
// source's English.
TEST(Translate, WithoutACatalogueTheTextIsTheSourcesOwn) {
  const char* text = "print this help and exit";
  EXPECT_STREQ(translate(text), text);
}

}  // namespace
}  // namespace tavelin
