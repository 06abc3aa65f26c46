// Locale names from the environment: well formed, or not set at all.
#include "messages/locale_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "scoped_environment.h"

namespace tavelin {
namespace {

// Passing concerns the form alone: a bare codeset such as "UTF-8" is accepted as readily as a full
// language, territory, codeset and modifier.
TEST(LocaleName, WellFormedNamesPass) {
  for (const char* name :
       {"C", "POSIX", "tr", "tr_TR", "tr_TR.UTF-8", "en_US.utf8", "C.UTF-8", "UTF-8", "sr_RS@latin",
        "de_DE.ISO-8859-15@euro", "es_419.UTF-8", "ANSI_X3.4-1968"}) {
    EXPECT_TRUE(well_formed_locale_name(name)) << name;
  }
  // The longest length accepted; the 256-byte case in the next test holds the limit from the other
  // side.
  EXPECT_TRUE(well_formed_locale_name(std::string(255, 'a')));
}

TEST(LocaleName, AnythingElseIsRefused) {
  const struct {
    // Printed on failure in place of the name, which may hold control bytes or run to 4096
    // characters.
    const char* why;
    std::string name;
  } cases[] = {
      {"empty", ""},
      {"a path up and out", "../../../../tmp/x"},
      {"up, with no slash", "tr_TR..UTF-8"},
      {"a slash inside", "tr_TR/LC_MESSAGES"},
      {"absolute", "/tmp/x"},
      {"absolute, looking like a locale", "/usr/lib/locale/tr_TR.utf8"},
      {"a leading dot", ".UTF-8"},
      {"a leading at", "@euro"},
      {"two modifiers", "de_DE@euro@x"},
      {"a space", "tr_TR UTF-8"},
      {"an escape", "tr_TR\x1b]0;x\a"},
      {"a line feed", "C\n"},
      {"DEL", "C\x7f"},
      {"a byte above ASCII", "tr_TR.\xc3\xbc"},
      {"a colon (a list, not a name)", "tr:en"},
      {"256 bytes", std::string(256, 'a')},
      {"4 kB", std::string(4096, 'a')},
  };
  for (const auto& c : cases) EXPECT_FALSE(well_formed_locale_name(c.name)) << c.why;
}

// One bad entry costs only itself, and empty entries go too, so no stray colon remains:
// "tr:/tmp/x:en" gives "tr:en" and "::tr::" gives "tr".
TEST(LocaleName, LanguageListKeepsItsWellFormedEntriesInOrder) {
  const struct {
    const char* list;
    const char* kept;
  } cases[] = {
      {"tr", "tr"},
      {"tr:en_GB:en", "tr:en_GB:en"},
      {"../../../tmp/x", ""},
      {"../../../tmp/x:tr", "tr"},
      {"tr:/tmp/x:en", "tr:en"},
      {"::tr::", "tr"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(well_formed_languages(c.list), c.kept) << c.list;
}

// The environment set as a visitor's sshd would, put back afterwards.
class VisitorEnvironment : public ::testing::Test {
 protected:
  void set(const std::string& name, const char* value) { environment_.set(name, value); }
  // Nullopt means not set, which an empty value is not; the copy stays valid when the environment
  // changes later.
  static std::optional<std::string> value_of(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  testing::ScopedEnvironment environment_;
};

TEST_F(VisitorEnvironment, AMalformedNameCountsAsNotSet) {
  set("LC_ALL", "../../../../tmp/x");
  set("LC_MESSAGES", "");
  set("LANG", "tr_TR.UTF-8");
  // LC_ALL is malformed and LC_MESSAGES empty, so the search passes over both and takes LANG, the
  // third name.
  EXPECT_EQ(locale_from_environment({"LC_ALL", "LC_MESSAGES", "LANG"}), "tr_TR.UTF-8");
  set("LANG", "/tmp/x");
  // With no usable name left the result is an empty string.
  EXPECT_EQ(locale_from_environment({"LC_ALL", "LC_MESSAGES", "LANG"}), "");
}

TEST_F(VisitorEnvironment, MalformedNamesAreUnsetAndTheRestKept) {
  set("LC_ALL", nullptr);
  set("LC_MESSAGES", "../../../../tmp/x");
  set("LC_CTYPE", "UTF-8");
  set("LC_TIME", "/tmp/x");
  set("LC_NEW_ONE", "a b");
  set("LANG", "tr_TR.UTF-8");
  set("LANGUAGE", "../x:tr:/y");
  // LC_NEW_ONE is no standard category, so its removal shows that more than the standard names are
  // checked. LANGUAGE is a list and is filtered instead: "../x:tr:/y" becomes "tr".
  forget_malformed_locale_names();
  EXPECT_EQ(value_of("LC_MESSAGES"), std::nullopt);
  EXPECT_EQ(value_of("LC_TIME"), std::nullopt);
  EXPECT_EQ(value_of("LC_NEW_ONE"), std::nullopt);
  EXPECT_EQ(value_of("LC_CTYPE"), "UTF-8");
  EXPECT_EQ(value_of("LANG"), "tr_TR.UTF-8");
  EXPECT_EQ(value_of("LANGUAGE"), "tr");

  set("LANGUAGE", "../../../../tmp/x");
  // No entry survives this time, so the variable must be gone, not left set to an empty list.
  forget_malformed_locale_names();
  EXPECT_EQ(value_of("LANGUAGE"), std::nullopt);
}

}  // namespace
}  // namespace tavelin
