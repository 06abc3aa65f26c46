// What the terminal database and the locale tell the program: the capability
// records of real entries (from the machine's terminfo, which every Debian
// system carries for these), the fallbacks for names it lacks, the refusals,
// and the character set a locale name stands for.
#include "tty/terminfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scoped_environment.h"
#include "terminal/charset.h"
#include "terminal/window_size.h"

namespace tavelin {
namespace {

TEST(TerminalDatabase, RecordsOfRealEntries) {
  struct Case {
    std::string term;
    std::string entry;
    ColourSupport colours;
    std::string red_text;      // at ANSI number 1
    std::string bright_white;  // at ANSI number 15, with sixteen colours
    std::string enter_lines;
    char corner;  // the set's top-left corner
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color", ColourSupport::cube, "\x1b[38;5;124m", "\x1b[38;5;231m",
       "\x1b(0", 'l'},
      {"linux", "linux", ColourSupport::eight, "\x1b[31m", "", "\x0e", 'l'},
      {"screen-256color", "screen-256color", ColourSupport::cube, "\x1b[38;5;124m",
       "\x1b[38;5;231m", "\x0e", 'l'},
      {"vt100", "vt100", ColourSupport::none, "", "", "\x0e", 'l'},
      {"xterm-no-such-flavour", "xterm", ColourSupport::eight, "\x1b[31m", "", "\x1b(0", 'l'},
      {"tmux-no-such-256color", "tmux-256color", ColourSupport::cube, "\x1b[38;5;124m",
       "\x1b[38;5;231m", "\x0e", 'l'},
      {"xterm-16color", "xterm-16color", ColourSupport::sixteen, "\x1b[31m", "\x1b[97m", "\x1b(0",
       'l'},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    ASSERT_TRUE(found.caps) << found.refusal;
    const Capabilities& caps = *found.caps;
    EXPECT_EQ(found.entry_name, k.entry);
    EXPECT_EQ(caps.colours, k.colours);
    EXPECT_EQ(caps.foreground[1], k.red_text);
    EXPECT_EQ(caps.foreground[15], k.bright_white);
    EXPECT_EQ(caps.lines.enter, k.enter_lines);
    EXPECT_EQ(caps.lines.shown_as('l'), k.corner);
    // Cursor addressing with its padding dropped, as ESC [ row ; column H.
    std::string move;
    caps.cursor.append(move, 12, 34);
    EXPECT_EQ(move, "\x1b[12;34H");
    EXPECT_EQ(caps.cursor.cost(12, 34), 8);
    // Resets of attributes leave the line-drawing set to the presenter.
    EXPECT_EQ(caps.attributes_off, "\x1b[m");
  }
}

// How the PC's colours are sent, by what the entry takes and what is
// wished: red text (ANSI number 1) and the black background (0), which
// direct-colour entries would send as a palette number by setab 0, and
// which the 256-colour set holds exactly.
TEST(TerminalDatabase, ColoursByWhatTheTerminalTakesAndWhatIsWished) {
  struct Case {
    std::string term;
    ColourWish wish;
    ColourSupport colours;
    std::string red_text;
    std::string black_background;
  };
  const Case cases[] = {
      {"xterm-256color", {}, ColourSupport::cube, "\x1b[38;5;124m", "\x1b[48;5;16m"},
      {"xterm-direct", {}, ColourSupport::direct, "\x1b[38:2::170:0:0m", "\x1b[48:2::0:0:0m"},
      {"konsole-direct", {}, ColourSupport::direct, "\x1b[38;2;170;0;0m", "\x1b[48;2;0;0;0m"},
      // Exact values, black as the fixed entry that holds it, being shorter;
      // not where the entry has no such entries or numbers packed values.
      {"xterm-256color",
       {.direct_declared = true},
       ColourSupport::direct,
       "\x1b[38;2;170;0;0m",
       "\x1b[48;5;16m"},
      {"xterm",
       {.direct_declared = true},
       ColourSupport::direct,
       "\x1b[38;2;170;0;0m",
       "\x1b[48;2;0;0;0m"},
      // screen and tmux inherit COLORTERM from the outer terminal.
      {"screen-256color",
       {.direct_declared = true},
       ColourSupport::cube,
       "\x1b[38;5;124m",
       "\x1b[48;5;16m"},
      {"linux", {.direct_declared = false}, ColourSupport::eight, "\x1b[31m", "\x1b[40m"},
      {"xterm-256color",
       {.terminal_palette = true},
       ColourSupport::sixteen,
       "\x1b[31m",
       "\x1b[40m"},
      {"xterm-direct",
       {.terminal_palette = true, .direct_declared = true},
       ColourSupport::sixteen,
       "\x1b[31m",
       "\x1b[40m"},
      {"xterm-direct", {.none = true, .direct_declared = true}, ColourSupport::none, "", ""},
      {"vt100", {.direct_declared = true}, ColourSupport::none, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term + (k.wish.direct_declared ? " COLORTERM" : "") +
                 (k.wish.terminal_palette ? " palette" : "") + (k.wish.none ? " NO_COLOR" : ""));
    const TerminalEntry found = look_up_terminal(k.term, k.wish);
    ASSERT_TRUE(found.caps) << found.refusal;
    EXPECT_EQ(found.caps->colours, k.colours);
    EXPECT_EQ(found.caps->foreground[1], k.red_text);
    EXPECT_EQ(found.caps->background[0], k.black_background);
  }
}

// The relative moves as the entry sends them: cuf by a count, hpa to a
// column (its %i making the presenter's 1-based columns the numbers sent),
// cr, cud1, and cud by a count.
TEST(TerminalDatabase, MovesAlongTheRowFromTheEntry) {
  struct Case {
    std::string term;
    std::string forward_7;  // empty: none
    std::string to_column_12;
    std::string down_3;
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[7C", "\x1b[12G", "\x1b[3B"},
      {"linux", "\x1b[7C", "\x1b[12G", "\x1b[3B"},
      {"vt100", "\x1b[7C", "", "\x1b[3B"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    ASSERT_TRUE(found.caps) << found.refusal;
    const RowMoves& moves = found.caps->row_moves;
    std::string forward;
    std::string column;
    if (moves.forward.usable()) moves.forward.append(forward, 7);
    if (moves.column.usable()) moves.column.append(column, 12);
    EXPECT_EQ(forward, k.forward_7);
    EXPECT_EQ(column, k.to_column_12);
    std::string down;
    if (moves.down.usable()) moves.down.append(down, 3);
    EXPECT_EQ(down, k.down_3);
    EXPECT_EQ(moves.row_start, "\r");
    EXPECT_EQ(moves.down_one, "\n");
  }
}

// The repeat of the character before, as the entry's rep sends it after the
// character: xterm's count is the copies beyond the first; linux has none.
TEST(TerminalDatabase, RepeatFromTheEntry) {
  struct Case {
    std::string term;
    std::string five_more;  // empty: none
  };
  const Case cases[] = {{"xterm-256color", "\x1b[5b"}, {"linux", ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    ASSERT_TRUE(found.caps) << found.refusal;
    std::string repeat;
    if (found.caps->repeat.usable()) found.caps->repeat.append(repeat, 5);
    EXPECT_EQ(repeat, k.five_more);
  }
}

// Erasing in colour only where the entry says the terminal erases in the
// current background (bce); screen and tmux erase in the default one.
TEST(TerminalDatabase, ErasesInColourOnlyWhereTheEntryHasBce) {
  struct Case {
    std::string term;
    bool colour_erase;
  };
  const Case cases[] = {
      {"xterm-256color", true}, {"linux", true},  {"screen-256color", false},
      {"tmux-256color", false}, {"vt100", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    ASSERT_TRUE(found.caps) << found.refusal;
    const ColourErase& erase = found.caps->colour_erase;
    EXPECT_EQ(erase.usable(), k.colour_erase);
    if (!k.colour_erase) continue;
    std::string sent;
    erase.append_chars(sent, 40);
    EXPECT_EQ(sent, "\x1b[40X");
    EXPECT_EQ(erase.chars_cost(40), 5);
    EXPECT_EQ(erase.to_line_end, "\x1b[K");
  }
}

TEST(TerminalDatabase, NoColourAskedForDrawsWithAttributesOnly) {
  const TerminalEntry found = look_up_terminal("xterm-256color", {.none = true});
  ASSERT_TRUE(found.caps);
  EXPECT_EQ(found.caps->colours, ColourSupport::none);
  EXPECT_EQ(found.caps->reverse, "\x1b[7m");
  EXPECT_EQ(found.caps->bold, "\x1b[1m");
}

TEST(TerminalDatabase, EnterAndLeaveFollowTheEntry) {
  const TerminalEntry xterm = look_up_terminal("xterm-256color");
  ASSERT_TRUE(xterm.caps);
  EXPECT_EQ(enter_sequence(*xterm.caps, false), "\x1b[?7l");
  EXPECT_EQ(leave_sequence(*xterm.caps), "\x1b(B\x1b[m\x1b[?7h\x1b[?12l\x1b[?25h");
  const TerminalEntry vt100 = look_up_terminal("vt100");
  ASSERT_TRUE(vt100.caps);
  // G1 made the line-drawing set, then SI: SO draws lines from here on.
  EXPECT_EQ(enter_sequence(*vt100.caps, true), "\x1b[?7l\x1b(B\x1b)0\x0f");
  EXPECT_EQ(leave_sequence(*vt100.caps), "\x0f\x1b[m\x1b[?7h");
}

TEST(TerminalDatabase, RefusesWhatCannotShowTheScreens) {
  struct Case {
    std::string term;
    std::vector<std::string> said;  // the parts of the one line
  };
  const Case cases[] = {
      {"", {"TERM is not set", "full-screen terminal"}},
      {"dumb", {"\"dumb\"", "cannot place the cursor", "full-screen"}},
      {"no-such-terminal",
       {"\"no-such-terminal\"", "not in this machine's terminal database", "full-screen"}},
      {"lpr", {"\"lpr\"", "full-screen"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    EXPECT_FALSE(found.caps);
    EXPECT_EQ(found.refusal.find('\n'), std::string::npos);
    for (const std::string& part : k.said) {
      EXPECT_NE(found.refusal.find(part), std::string::npos) << found.refusal;
    }
  }
}

// The refusal of `term`, looked up in a child process; "usable" when there is
// none. ncurses 6.4 keeps part of a hardcopy or generic entry it refuses
// (nothing the caller can free), so the look-up runs where that memory goes
// with the process, and the leak check of this test program stays whole.
std::string refusal_in_child(const std::string& term) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    const TerminalEntry found = look_up_terminal(term);
    const std::string answer = found.caps ? "usable" : found.refusal;
    const ssize_t written = ::write(pipe_fds[1], answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n = 0; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, n);
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  return answer;
}

// Entries the machine does not have, compiled with tic into a private
// database: a hardcopy terminal that claims to address the cursor, one whose
// addressing sends binary bytes, and a generic one.
TEST(TerminalDatabase, RefusesHardcopyGenericAndUnreadableAddressing) {
  char directory[] = "/tmp/tavelin-terminfo-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string source = std::string(directory) + "/entries.src";
  std::ofstream(source)
      << "tav-hardcopy|printing terminal,\n\thc, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n"
      << "tav-binary|binary addressing,\n\tcols#80, lines#24, "
         "cup=\\E=%p1%' '%+%c%p2%' '%+%c,\n"
      << "tav-generic|generic,\n\tgn, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n";
  const std::string compile = "tic -x -o " + std::string(directory) + " " + source + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  ::setenv("TERMINFO", directory, 1);
  const std::pair<std::string, std::string> cases[] = {
      {"tav-hardcopy", "cannot place the cursor"},
      {"tav-binary", "places the cursor in a way not understood"},
      {"tav-generic", "only a generic type"},
  };
  for (const auto& [term, why] : cases) {
    SCOPED_TRACE(term);
    const std::string refusal = refusal_in_child(term);
    EXPECT_NE(refusal.find("\"" + term + "\""), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(why), std::string::npos) << refusal;
  }
  ::unsetenv("TERMINFO");
  std::filesystem::remove_all(directory);
}

// Autowrap is switched off only where it can be switched on again, and a
// terminal left wrapping without xenl is known to wrap at once, with its
// way of inserting a character. Real entries, and two compiled here with an
// rmam but no smam.
TEST(TerminalDatabase, MarginsAndTheWayBack) {
  char directory[] = "/tmp/tavelin-terminfo-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string source = std::string(directory) + "/entries.src";
  std::ofstream(source) << "tav-decrmam|DEC rmam without smam,\n\tam, cols#80, lines#24, "
                           "cup=\\E[%i%p1%d;%p2%dH, rmam=\\E[?7l,\n"
                        << "tav-oddrmam|other rmam without smam,\n\tam, cols#80, lines#24, "
                           "cup=\\E[%i%p1%d;%p2%dH, rmam=\\E#,\n";
  const std::string compile = "tic -x -o " + std::string(directory) + " " + source + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  ::setenv("TERMINFO", directory, 1);
  struct Case {
    std::string term;
    std::string off;
    std::string on;
    bool wraps_at_once;
    std::string insert;
    TermSize size;
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[?7l", "\x1b[?7h", false, "\x1b[1@", {80, 24}},
      {"screen", "", "", false, "\x1b[1@", {80, 24}},  // xenl: the wrap waits
      {"ansi", "", "", true, "\x1b[1@", {80, 24}},
      {"cons25", "", "", true, "\x1b[@", {80, 25}},
      {"pcansi", "", "", true, "", {80, 24}},
      {"sun", "", "", true, "\x1b[@", {80, 34}},
      {"tav-decrmam", "\x1b[?7l", "\x1b[?7h", false, "", {80, 24}},
      {"tav-oddrmam", "", "", true, "", {80, 24}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    const TerminalEntry found = look_up_terminal(k.term);
    ASSERT_TRUE(found.caps) << found.refusal;
    EXPECT_EQ(found.caps->autowrap_off, k.off);
    EXPECT_EQ(found.caps->autowrap_on, k.on);
    EXPECT_EQ(found.caps->wraps_at_once, k.wraps_at_once);
    EXPECT_EQ(found.caps->insert_character, k.insert);
    EXPECT_EQ(found.size, k.size);
  }
  ::unsetenv("TERMINFO");
  std::filesystem::remove_all(directory);
}

// Where the terminal reports no size: COLUMNS and LINES, then the entry's
// size but no less than 80×25 (emulators' entries all say 80×24), then
// 80×25; each dimension on its own.
TEST(SizeToDraw, WhatTheTerminalReportsElseTheEnvironmentElseTheEntry) {
  struct Case {
    TermSize reported;
    std::string_view columns;
    std::string_view lines;
    TermSize entry;
    TermSize drawn;
  };
  const Case cases[] = {
      {{132, 43}, "100", "30", {80, 24}, {132, 43}},
      {{0, 0}, "100", "30", {80, 24}, {100, 30}},
      {{0, 0}, "", "", {80, 24}, {80, 25}},
      {{0, 0}, "", "", {80, 34}, {80, 34}},
      {{0, 0}, "", "", {0, 0}, {80, 25}},
      {{0, 0}, "x", "-3", {90, 30}, {90, 30}},
      {{0, 0}, "100", "", {80, 24}, {100, 25}},
      {{120, 0}, "", "50", {0, 0}, {120, 50}},
      {{0, 0}, "70", "20", {80, 24}, {70, 20}},  // said, so the notice
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.columns) + "x" + std::string(k.lines));
    EXPECT_EQ(size_to_draw(k.reported, size_from_environment(k.columns, k.lines), k.entry),
              k.drawn);
  }
}

TEST(TerminalDatabase, FamilyFallbacksInOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(entry_candidates("xterm-kitty"), (Names{"xterm-kitty", "xterm"}));
  EXPECT_EQ(entry_candidates("tmux-256color"),
            (Names{"tmux-256color", "tmux", "screen-256color", "screen"}));
  EXPECT_EQ(entry_candidates("rxvt-unicode-256color"),
            (Names{"rxvt-unicode-256color", "rxvt-256color", "rxvt"}));
  EXPECT_EQ(entry_candidates("xtermish"), (Names{"xtermish"}));
  EXPECT_EQ(entry_candidates("linux"), (Names{"linux"}));
}

TEST(LocaleCharset, NamesThatSayUtf8) {
  // A bare codeset is what macOS Terminal sends as LC_CTYPE.
  for (const char* name : {"tr_TR.UTF-8", "en_US.utf8", "C.UTF-8", "de_DE.Utf-8@euro", "UTF-8",
                           "utf8", "xx_YY.UTF-8@mod", "UTF8"}) {
    EXPECT_TRUE(names_utf8(name)) << name;
  }
  for (const char* name :
       {"C", "POSIX", "tr_TR.ISO-8859-9", "tr_TR", "", "UTF-16", "tr_TR.ISO-8859-9@euro"}) {
    EXPECT_FALSE(names_utf8(name)) << name;
  }
}

TEST(LocaleCharset, SingleByteSetsBothWays) {
  const Charset latin5 = single_byte_charset("ISO-8859-9");
  EXPECT_FALSE(latin5.utf8);
  EXPECT_EQ(latin5.byte_of_code[0x8D], 0xFD);  // ı
  EXPECT_EQ(latin5.byte_of_code[0x9E], 0xDE);  // Ş
  EXPECT_EQ(latin5.byte_of_code[0xDB], 0);     // █ is not in latin-5
  EXPECT_EQ(latin5.code_of_byte[0xF0], 0xA7);  // ğ
  const Charset ascii = single_byte_charset("ANSI_X3.4-1968");
  EXPECT_EQ(ascii.byte_of_code[0x8D], 0);
  EXPECT_EQ(ascii.byte_of_code['A'], 'A');
  EXPECT_EQ(encode_text("Ana Bellek Miktarı: şu an 80×25", ascii),
            "Ana Bellek Miktari: su an 80x25");
  EXPECT_EQ(encode_text("şu an", latin5), "\xfeu an");
  EXPECT_EQ(encode_text("şu an", utf8_charset()), "şu an");
}

// The locale's set, with the environment set as a user's shell would.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void set(const std::string& name, const char* value) { environment_.set(name, value); }
  testing::ScopedEnvironment environment_;
};

TEST_F(LocaleEnvironment, NamesOfLocalesNotInstalledStillCount) {
  struct Case {
    const char* lc_all;
    bool utf8;
    std::uint8_t dotless_i;  // the byte for ı; 0 where the set lacks it
  };
  const Case cases[] = {
      {"xx_NOWHERE.UTF-8", true, 0}, {"xx_NOWHERE.ISO-8859-9", false, 0xFD},
      {"xx_NOWHERE", false, 0},      {"C", false, 0},
      {"C.UTF-8", true, 0},          {"UTF-8", true, 0},
      {"/tmp/x.UTF-8", false, 0},    {"../x.ISO-8859-9", false, 0},
  };
  set("LC_CTYPE", nullptr);
  set("LANG", nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lc_all);
    set("LC_ALL", k.lc_all);
    const Charset charset = locale_charset();
    EXPECT_EQ(charset.utf8, k.utf8);
    if (!charset.utf8) {
      EXPECT_EQ(charset.byte_of_code[0x8D], k.dotless_i);
    }
  }
}

}  // namespace
}  // namespace tavelin
