// The command line: the built program run with a table of argument lists,
// without a controlling terminal, and the catalogue listing it prints.
#include "control/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"

#ifndef TAVELIN_PROGRAM
#error "TAVELIN_PROGRAM must name the built program"
#endif
#ifndef TAVELIN_VERSION
#error "TAVELIN_VERSION must give the program's version"
#endif

namespace tavelin {
namespace {

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit normally in time
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits at most 10 s for the child and gives its wait status; kills it
// when it takes longer, and gives -1.
int bounded_wait_status(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// The child's exit status, or -1 when it did not exit normally in time.
int bounded_wait(pid_t pid) {
  const int status = bounded_wait_status(pid);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Environment = std::vector<std::string>;
const Environment kEnglish = {"LC_ALL=C.UTF-8", "TERM=xterm"};

// The program in a session of its own (so with no controlling terminal),
// standard input from /dev/null, the two outputs into files, with only the
// environment `environment`; `out_path` replaces the file of standard
// output when given.
Outcome run_program(const std::vector<std::string>& args, const Environment& environment = kEnglish,
                    const std::string& out_path = "") {
  // Named after this process: CTest runs the cases side by side.
  const std::string stem = ::testing::TempDir() + "/tavelin_cl_" + std::to_string(getpid());
  const std::string out_file = out_path.empty() ? stem + ".out" : out_path;
  const std::string err_file = stem + ".err";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  std::vector<std::string> words = {TAVELIN_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = environment;
  std::vector<char*> envp;
  envp.reserve(env_words.size() + 1);
  for (auto& w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);

  Outcome run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, TAVELIN_PROGRAM, &files, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return run;
  run.status = bounded_wait(pid);
  if (out_path.empty()) {
    run.out = slurp(out_file);
    std::remove(out_file.c_str());
  }
  run.err = slurp(err_file);
  std::remove(err_file.c_str());
  return run;
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

enum class Stream { none, usage, help, version, catalogue, something };

// What a stream should hold.
bool holds(const std::string& text, Stream expected) {
  switch (expected) {
    case Stream::none:
      return text.empty();
    case Stream::usage:
      return starts_with(text, "tavelin: ") && text.find("\nUsage: tavelin [") != std::string::npos;
    case Stream::help:
      return starts_with(text, "Usage: tavelin [") &&
             text.find("Exit status:") != std::string::npos;
    case Stream::version:
      return text == "tavelin " TAVELIN_VERSION "\nLicense: MIT (Expat)\n";
    case Stream::catalogue:
      return starts_with(text, "brand\tmodel\t");
    case Stream::something:
      return !text.empty();
  }
  return false;
}

struct Case {
  std::vector<std::string> args;
  int status;
  Stream out, err;
};

TEST(CommandLine, ArgumentListsGiveTheirStatusAndStreams) {
  const Case cases[] = {
      {{"--help"}, 0, Stream::help, Stream::none},
      {{"--hel"}, 0, Stream::help, Stream::none},  // a unique abbreviation
      {{"--version"}, 0, Stream::version, Stream::none},
      {{"--list"}, 0, Stream::catalogue, Stream::none},
      {{"-h"}, 0, Stream::help, Stream::none},
      {{"-V"}, 0, Stream::version, Stream::none},
      {{"-l"}, 0, Stream::catalogue, Stream::none},
      {{"-Vh"}, 0, Stream::version, Stream::none},                  // letters run together
      {{"--version", "--help"}, 0, Stream::version, Stream::none},  // the first one answers
      {{"--bogus"}, 2, Stream::none, Stream::usage},
      {{"-x"}, 2, Stream::none, Stream::usage},
      {{"-lx"}, 2, Stream::none, Stream::usage},  // nothing listed first
      {{"-v"}, 2, Stream::none, Stream::usage},   // the version's letter is a capital
      {{"-"}, 2, Stream::none, Stream::usage},
      {{"--help=yes"}, 2, Stream::none, Stream::usage},
      {{"stray"}, 2, Stream::none, Stream::usage},
      {{"--list", "stray"}, 2, Stream::none, Stream::usage},  // nothing listed first
      {{"--", "--help"}, 2, Stream::none, Stream::usage},     // an argument after "--"
      // No option: the program itself, which finds no terminal here.
      {{}, 1, Stream::none, Stream::something},
      {{"--"}, 1, Stream::none, Stream::something},
      // A colour choice runs the program too; anything else is no choice.
      {{"--colours=terminal"}, 1, Stream::none, Stream::something},
      {{"--colours=pc", "--list"}, 0, Stream::catalogue, Stream::none},
      {{"--colours=rainbow"}, 2, Stream::none, Stream::usage},
      {{"--colours"}, 2, Stream::none, Stream::usage},
      // The other spellings users type are the same option.
      {{"--colors=terminal"}, 1, Stream::none, Stream::something},
      {{"--color=pc", "--list"}, 0, Stream::catalogue, Stream::none},
      {{"--colors=pc", "--list"}, 0, Stream::catalogue, Stream::none},
      {{"--col=pc", "--list"}, 0, Stream::catalogue, Stream::none},  // still one option
      {{"--color=rainbow"}, 2, Stream::none, Stream::usage},
      {{"--colors"}, 2, Stream::none, Stream::usage},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE("arguments: " + shown);
    const Outcome run = run_program(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(holds(run.out, c.out)) << "standard output:\n" << run.out;
    EXPECT_TRUE(holds(run.err, c.err)) << "standard error:\n" << run.err;
  }
}

TEST(CommandLine, AWriteErrorIsReportedWithStatusOne) {
  for (const char* option : {"--help", "--version", "--list"}) {
    SCOPED_TRACE(option);
    const Outcome run = run_program({option}, kEnglish, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(starts_with(run.err, "tavelin: write error")) << run.err;
  }
}

// `tavelin --list` with its output on a pipe whose reader has gone, run by
// sh after `prelude`: its wait status, and what it said on standard error.
std::pair<int, std::string> listed_to_a_gone_reader(const std::string& prelude) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {-1, ""};
  ::close(pipe_ends[0]);  // no reader anywhere, from the start
  const std::string err_file =
      ::testing::TempDir() + "/tavelin_cl_pipe_" + std::to_string(getpid()) + ".err";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&files, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string script = prelude + " exec \"$0\" --list";
  std::vector<std::string> words = {"sh", "-c", script, TAVELIN_PROGRAM};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string locale = "LC_ALL=C.UTF-8";
  char* envp[] = {locale.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/bin/sh", &files, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&files);
  ::close(pipe_ends[1]);
  if (spawned != 0) return {-1, ""};
  const int status = bounded_wait_status(pid);
  std::string err = slurp(err_file);
  std::remove(err_file.c_str());
  return {status, err};
}

// A reader that went away before the listing was written ends the program
// by SIGPIPE, as `ls | head` ends ls; where SIGPIPE is ignored, the write
// fails and says so with status 1.
TEST(CommandLine, AReaderThatWentAwayIsSigpipeOrAWriteError) {
  const auto [status, err] = listed_to_a_gone_reader("");
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
  EXPECT_EQ(err, "");
  const auto [ignored_status, ignored_err] = listed_to_a_gone_reader("trap '' PIPE;");
  ASSERT_NE(ignored_status, -1);
  EXPECT_TRUE(WIFEXITED(ignored_status) && WEXITSTATUS(ignored_status) == 1)
      << "wait status " << ignored_status;
  EXPECT_TRUE(starts_with(ignored_err, "tavelin: write error: ")) << ignored_err;
}

TEST(CommandLine, TheListingFollowsTheLocalesCharset) {
  const Outcome utf8 = run_program({"--list"}, {"LC_ALL=C.UTF-8"});
  const Outcome plain = run_program({"--list"}, {"LC_ALL=C"});
  EXPECT_NE(utf8.out.find("\tTERRA CT (Kapalı)\t"), std::string::npos);
  EXPECT_NE(plain.out.find("\tTERRA CT (Kapali)\t"), std::string::npos);
  for (const unsigned char ch : plain.out) ASSERT_LT(ch, 0x80) << "only ASCII in the C locale";
  // A Turkish single-byte locale, named even where it is not installed.
  const Outcome latin5 = run_program({"--list"}, {"LC_ALL=tr_TR.ISO-8859-9"});
  EXPECT_NE(latin5.out.find("\tTERRA CT (Kapal\xfd)\t"), std::string::npos);
}

// What the user typed comes back in the usage error as the locale's set
// writes it: latin-5 letters as letters, only control bytes written out.
TEST(CommandLine, TypedTextIsEchoedInTheLocalesCharset) {
  const struct {
    const char* what;
    std::string locale;
    std::string typed;
    std::string echoed;
  } cases[] = {
      {"a dotted capital I in latin-5", "LC_ALL=tr_TR.ISO-8859-9", "--l\xddst", "'--l\xddst'"},
      {"the Turkish letters of latin-5", "LC_ALL=tr_TR.ISO-8859-9", "--\xfe\xf0\xfd\xe7",
       "'--\xfe\xf0\xfd\xe7'"},
      {"a C1 control in latin-5", "LC_ALL=tr_TR.ISO-8859-9", "--a\x9b", "'--a\\233'"},
      {"ESC in latin-5", "LC_ALL=tr_TR.ISO-8859-9", "--a\x1b", "'--a^['"},
      {"the same letter in UTF-8", "LC_ALL=C.UTF-8", "--l\xc4\xb0st", "'--l\xc4\xb0st'"},
      {"a latin-5 byte in UTF-8", "LC_ALL=C.UTF-8", "--l\xddst", "'--l\\335st'"},
  };
  for (const auto& c : cases) {
    const Outcome run = run_program({c.typed}, {c.locale});
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.echoed), std::string::npos) << c.what << ":\n" << run.err;
  }
}

// The locale tr_TR.UTF-8, made once with localedef into a directory of the
// tests' own (for LOCPATH), whatever the machine has generated.
class PrivateLocale {
 public:
  PrivateLocale() {
    char dir[] = "/tmp/tavelin-locale-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    const std::string command =
        "localedef -i tr_TR -f UTF-8 " + dir_ + "/tr_TR.UTF-8 >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give status 1; the check is below
  }
  ~PrivateLocale() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool made() const { return std::filesystem::is_directory(dir_ + "/tr_TR.UTF-8"); }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

const PrivateLocale& private_locale() {
  static const PrivateLocale locale;
  return locale;
}

// One text of each kind, as a language says it.
struct Texts {
  std::vector<std::string> help;  // the usage line's start and the help's part titles
  std::string version;            // the licence line
  std::string usage_error;        // of --bogus
  std::string no_terminal;        // with no controlling terminal, whatever TERM holds
};

const Texts kEnglishTexts = {
    {"Usage: tavelin [", "\nOptions:\n", "\nKeys:\n", "\nFiles:\n", "\nExit status:\n"},
    "\nLicense: MIT (Expat)\n",
    "tavelin: unrecognised option '--bogus'\nUsage: tavelin [",
    "tavelin: there is no terminal: run tavelin in a full-screen terminal (over ssh: ssh -t)\n"};
const Texts kTurkishTexts = {
    {"Kullanım: tavelin [", "\nSeçenekler:\n", "\nTuşlar:\n", "\nDosyalar:\n", "\nÇıkış durumu:\n"},
    "\nLisans: MIT (Expat)\n",
    "tavelin: tanınmayan seçenek '--bogus'\nKullanım: tavelin [",
    "tavelin: uçbirim yok: tavelin'i tam ekran bir uçbirimde çalıştırın (ssh üzerinden: ssh -t)\n"};

bool holds_text(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The help, the version, a usage error and the missing terminal (said
// before anything about TERM; a refused TERM, which needs a terminal, is the
// end-to-end tests' part), each in the language the environment names, as any gettext program
// chooses it: LANGUAGE first (but never in the C locale), then LC_ALL,
// LC_MESSAGES, LANG; a locale this machine lacks still names its language.
TEST(CommandLine, EveryKindOfMessageSpeaksTheLanguageTheEnvironmentNames) {
  ASSERT_TRUE(private_locale().made()) << "localedef failed";
  struct LanguageCase {
    const char* what;
    Environment environment;
    const Texts& texts;
  };
  const LanguageCase cases[] = {
      {"C.UTF-8", {"LC_ALL=C.UTF-8"}, kEnglishTexts},
      {"en_US.UTF-8", {"LANG=en_US.UTF-8"}, kEnglishTexts},
      {"no locale at all", {}, kEnglishTexts},
      {"the C locale ignores LANGUAGE", {"LANG=C", "LANGUAGE=tr"}, kEnglishTexts},
      {"tr_TR.UTF-8 installed",
       {"LANG=tr_TR.UTF-8", "LOCPATH=" + private_locale().path()},
       kTurkishTexts},
      {"tr_TR.UTF-8 not installed", {"LANG=tr_TR.UTF-8"}, kTurkishTexts},
      {"LC_MESSAGES before LANG", {"LANG=en_US.UTF-8", "LC_MESSAGES=tr_TR.UTF-8"}, kTurkishTexts},
      {"LC_ALL before LC_MESSAGES",
       {"LC_ALL=en_US.UTF-8", "LC_MESSAGES=tr_TR.UTF-8"},
       kEnglishTexts},
      {"LANGUAGE before the locale", {"LANG=en_US.UTF-8", "LANGUAGE=tr"}, kTurkishTexts},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment = c.environment;
    environment.push_back("TERM=xterm");
    const Outcome help = run_program({"--help"}, environment);
    for (const std::string& part : c.texts.help) EXPECT_TRUE(holds_text(help.out, part)) << part;
    EXPECT_TRUE(holds_text(run_program({"-V"}, environment).out, c.texts.version));
    const Outcome bogus = run_program({"--bogus"}, environment);
    EXPECT_TRUE(bogus.err.starts_with(c.texts.usage_error)) << bogus.err;
    EXPECT_EQ(run_program({}, environment).err, c.texts.no_terminal);
    environment.back() = "TERM=dumb";
    EXPECT_EQ(run_program({}, environment).err, c.texts.no_terminal);
  }
}

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t columns_of(const std::string& line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The help's shape: per line, whether it is blank, a title, an entry's first
// line (with the name, for names that are the same in every language) or
// the rest of a text.
std::string shape_of(const std::string& line) {
  if (line.empty()) return "blank";
  if (!line.starts_with("  ")) return "text";
  if (line.starts_with("   ")) return "more";
  const std::string name = line.substr(2, line.find("  ", 2) - 2);
  const bool shared = name.starts_with('-') || name.find(".dat") != std::string::npos ||
                      name.size() == 1 || name == "Enter" || name == "Escape" || name == "Ctrl-C";
  return shared ? "entry " + name : "entry";
}

// The Turkish help says all that the English one says, entry for entry, in
// lines as narrow, and none of its sentences is left in English.
TEST(CommandLine, TheTurkishHelpMatchesTheEnglishOne) {
  const std::vector<std::string> english = lines_of(run_program({"--help"}).out);
  const std::vector<std::string> turkish =
      lines_of(run_program({"--help"}, {"LANG=tr_TR.UTF-8"}).out);
  ASSERT_FALSE(english.empty());
  const auto entries = [](const std::vector<std::string>& lines) {
    std::vector<std::string> shapes;
    for (const std::string& line : lines) {
      const std::string shape = shape_of(line);
      if (shape != "more" && shape != "text") shapes.push_back(shape);
    }
    return shapes;
  };
  EXPECT_EQ(entries(turkish), entries(english));
  for (const std::string& line : turkish) {
    EXPECT_LE(columns_of(line), 79U) << line;
    if (shape_of(line) != "blank") {
      EXPECT_EQ(std::find(english.begin(), english.end(), line), english.end()) << line;
    }
  }
  for (const std::string& line : english) EXPECT_LE(columns_of(line), 79U) << line;
}

// The Turkish texts in the locale's character set: latin-5 has the letters,
// plain ASCII gets the Latin letters for them.
TEST(CommandLine, TheTurkishHelpIsWrittenInTheLocalesCharset) {
  const std::string latin5 = run_program({"--help"}, {"LANG=tr_TR.ISO-8859-9"}).out;
  EXPECT_TRUE(holds_text(latin5,
                         "\nSe\xe7"
                         "enekler:\n"))
      << latin5;
  EXPECT_TRUE(holds_text(latin5, "\n\xc7\xfdk\xfd\xfe durumu:\n")) << latin5;
  const std::string ascii = run_program({"--help"}, {"LANG=tr_TR"}).out;
  EXPECT_TRUE(holds_text(ascii, "\nSecenekler:\n")) << ascii;
  for (const unsigned char ch : ascii) ASSERT_LT(ch, 0x80) << "only ASCII without a charset";
}

std::vector<std::vector<std::string>> listing(const Charset& charset = utf8_charset()) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(catalogue_listing(charset));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields(1);
    for (const char ch : line) {
      if (ch == '\t') {
        fields.emplace_back();
      } else {
        fields.back() += ch;
      }
    }
    lines.push_back(fields);
  }
  return lines;
}

TEST(CatalogueListing, OneLineOfEightFieldsPerListedModelAfterTheHeader) {
  const auto lines = listing();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), (std::vector<std::string>{"brand", "model", "cc", "cyl", "hp", "kg",
                                                     "90 km/h", "town"}));
  int listed = 0;
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) listed += listed_count(column, row);
  }
  EXPECT_EQ(listed, 330);
  EXPECT_EQ(static_cast<int>(lines.size()), 1 + listed);
  for (const auto& fields : lines) ASSERT_EQ(fields.size(), 8U) << fields.front();
}

TEST(CatalogueListing, FillIsDroppedAndValuesNotGivenAreEmpty) {
  const auto lines = listing();
  const std::vector<std::vector<std::string>> expected = {
      {"ALEKO", "ALEKO", "1600", "4", "78", "1070", "6.1", "9.4"},
      {"ALFA ROMEO", "A.ROMEO 145 1.6", "1596", "4", "103", "1140", "6.1", "10.0"},
      {"CHRYSLER", "CONCORDE", "3500", "6", "214", "1560", "", ""},
      {"MERCEDES-BENZ", "E 280 LONG", "2799", "6", "193", "", "", ""},
      {"SEAT", "TERRA CT (Acık)", "903", "4", "44", "", "5.8", "7.9"},
  };
  for (const auto& line : expected) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line[1];
  }
  for (const auto& fields : lines) {
    for (const auto& field : fields) {
      if (field.empty()) continue;
      EXPECT_NE(field.back(), ' ') << fields[1];
      EXPECT_NE(field.back(), '.') << fields[1];
    }
  }
}

TEST(CatalogueListing, TheDotlessIIsWrittenAsTheCharsetHasIt) {
  struct Spelling {
    const char* codeset;
    std::string closed;  // SEAT model 4
  };
  const Spelling cases[] = {
      {"ISO-8859-9", "TERRA CT (Kapal\xfd)"},   // latin-5 has it
      {"ANSI_X3.4-1968", "TERRA CT (Kapali)"},  // ASCII: the plain letter
      {"ISO-8859-1", "TERRA CT (Kapali)"},      // latin-1 lacks it
  };
  for (const Spelling& c : cases) {
    SCOPED_TRACE(c.codeset);
    const auto lines = listing(single_byte_charset(c.codeset));
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& fields) {
      return fields[0] == "SEAT" && fields[1] == c.closed;
    });
    EXPECT_TRUE(found);
  }
}

TEST(CatalogueListing, TheBrandsComeInMenuOrder) {
  const auto lines = listing();
  std::vector<std::string> brands;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (brands.empty() || brands.back() != lines[i][0]) brands.push_back(lines[i][0]);
  }
  ASSERT_EQ(brands.size(), 33U);
  EXPECT_EQ(brands[0], "ALEKO");
  EXPECT_EQ(brands[11], "JAGUAR");  // the second column's first
  EXPECT_EQ(brands[32], "VOLVO");
}

}  // namespace
}  // namespace tavelin
