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
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// Waits at most 10 s for the child; kills it when it takes longer.
int bounded_wait(pid_t pid) {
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program in a session of its own (so with no controlling terminal),
// standard input from /dev/null, the two outputs into files; `out_path`
// replaces the file of standard output when given.
Outcome run_program(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8",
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
  std::vector<std::string> env_words = {"LC_ALL=" + locale, "TERM=xterm"};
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
      return text == "tavelin " TAVELIN_VERSION "\n";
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
      {{"--version", "--help"}, 0, Stream::version, Stream::none},  // the first one answers
      {{"--bogus"}, 2, Stream::none, Stream::usage},
      {{"-h"}, 2, Stream::none, Stream::usage},  // no short options
      {{"-"}, 2, Stream::none, Stream::usage},
      {{"--help=yes"}, 2, Stream::none, Stream::usage},
      {{"stray"}, 2, Stream::none, Stream::usage},
      {{"--list", "stray"}, 2, Stream::none, Stream::usage},  // nothing listed first
      {{"--", "--help"}, 2, Stream::none, Stream::usage},     // an argument after "--"
      // No option: the program itself, which finds no terminal here.
      {{}, 1, Stream::none, Stream::something},
      {{"--"}, 1, Stream::none, Stream::something},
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
    const Outcome run = run_program({option}, "C.UTF-8", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(starts_with(run.err, "tavelin: write error")) << run.err;
  }
}

TEST(CommandLine, TheListingFollowsTheLocalesCharset) {
  const Outcome utf8 = run_program({"--list"}, "C.UTF-8");
  const Outcome plain = run_program({"--list"}, "C");
  EXPECT_NE(utf8.out.find("\tTERRA CT (Kapalı)\t"), std::string::npos);
  EXPECT_NE(plain.out.find("\tTERRA CT (Kapali)\t"), std::string::npos);
  for (const unsigned char ch : plain.out) ASSERT_LT(ch, 0x80) << "only ASCII in the C locale";
  // A Turkish single-byte locale, named even where it is not installed.
  const Outcome latin5 = run_program({"--list"}, "tr_TR.ISO-8859-9");
  EXPECT_NE(latin5.out.find("\tTERRA CT (Kapal\xfd)\t"), std::string::npos);
}

std::vector<std::vector<std::string>> listing(const Charset& charset = utf8_charset()) {
  std::ostringstream out;
  write_catalogue(out, charset);
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out.str());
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
