// The program on other terminals and in other locales: every (TERM, locale)
// row runs beside an xterm in a UTF-8 locale, and what it shows is compared
// cell by cell with that run through the row's character set; without
// colours, the highlight must still stand out. Terminals that cannot show
// the screens get one line on standard error and nothing on the terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

using testing::Rendition;

// The locale tr_TR.ISO-8859-9, made once with localedef into a directory of
// the tests' own (LOCPATH), whatever the machine has installed.
class PrivateLocales {
 public:
  PrivateLocales() {
    const std::string command =
        "localedef -i tr_TR -f ISO-8859-9 " + (dir_ / "tr_TR.ISO-8859-9") + " >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give status 1; the check is below
    made_ = std::filesystem::is_directory(dir_ / "tr_TR.ISO-8859-9");
  }
  std::string path() const { return dir_ / ""; }
  bool made() const { return made_; }

 private:
  TempDir dir_;
  bool made_ = false;
};

const PrivateLocales& private_locales() {
  static const PrivateLocales locales;
  return locales;
}

// The character set a row's terminal speaks.
enum class Set { utf8, latin5, ascii };

std::string iconv_name(Set set) {
  switch (set) {
    case Set::latin5:
      return "ISO-8859-9";
    case Set::ascii:
      return "ANSI_X3.4-1968";
    case Set::utf8:
      break;
  }
  return "UTF-8";
}

// How a character of the UTF-8 run shows in `set`: Turkish letters in
// latin-5 as themselves, in ASCII as their plain letters; frames from the
// line-drawing set (double lines as single); full and half blocks as
// reverse-video spaces, whole cells of ink.
struct Through {
  char32_t utf8;
  char32_t latin5;
  char32_t ascii;
};
constexpr Through kThrough[] = {
    {U'ı', U'ı', U'i'},
    {U'İ', U'İ', U'I'},
    {U'ş', U'ş', U's'},
    {U'Ş', U'Ş', U'S'},
    {U'ğ', U'ğ', U'g'},
    {U'Ğ', U'Ğ', U'G'},
    {U'ç', U'ç', U'c'},
    {U'Ç', U'Ç', U'C'},
    {U'ö', U'ö', U'o'},
    {U'Ö', U'Ö', U'O'},
    {U'ü', U'ü', U'u'},
    {U'Ü', U'Ü', U'U'},
    // Frames from the line-drawing set, double lines as single ones.
    {U'═', U'─', U'─'},
    {U'║', U'│', U'│'},
    {U'╔', U'┌', U'┌'},
    {U'╗', U'┐', U'┐'},
    {U'╚', U'└', U'└'},
    {U'╝', U'┘', U'┘'},
    {U'·', U'·', U'.'},
};

constexpr bool is_block(char32_t ch) {
  return ch == U'█' || ch == U'▀' || ch == U'▄';
}

ShownCell through(ShownCell cell, Set set) {
  if (set == Set::utf8) return cell;
  if (is_block(cell.ch)) {
    cell.ch = U' ';
    cell.styled = !cell.styled;
    return cell;
  }
  for (const Through& t : kThrough) {
    if (t.utf8 == cell.ch) cell.ch = set == Set::latin5 ? t.latin5 : t.ascii;
  }
  return cell;
}

// The running clock may differ by a second between the two runs.
bool is_clock(Position at) {
  return at.row == 1 && at.column >= 20 && at.column <= 27;
}

// Whether `shown` is the reference run's screen through `set`; with
// `colours`, cell for cell in colours and style too, else the characters.
::testing::AssertionResult same_through(const VtermScreen& shown, const VtermScreen& reference,
                                        Set set, bool colours) {
  std::ostringstream differences;
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Position at{column, row};
      if (is_clock(at)) continue;
      const ShownCell want = through(reference.cell(at), set);
      const ShownCell got = shown.cell(at);
      if (colours ? got == want : got.ch == want.ch) continue;
      if (++count <= 4)
        differences << "  " << at << ": expected " << want << ", shown " << got << "\n";
    }
  }
  if (count == 0 && shown.cursor() == reference.cursor()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cell(s) differ from the UTF-8 run:\n"
                                       << differences.str() << "cursor " << shown.cursor()
                                       << ", in the UTF-8 run " << reference.cursor() << "\n"
                                       << screen_text(shown);
}

// The line-drawing set's scan lines, which draw a cell's top or bottom edge
// as a hairline.
constexpr bool is_scan_line(char32_t ch) {
  return ch >= U'⎺' && ch <= U'⎽';
}

// The closing screen's picture keeps its outline cell by cell: every cell
// that is ink in the UTF-8 run (a full or half block) is ink in `shown`, its
// own block or a whole cell in the text colour (a reverse-video space in the
// same colour, where the terminal has colours), and no cell anywhere is a
// scan line.
::testing::AssertionResult ink_where_the_utf8_run_has_it(const VtermScreen& shown,
                                                         const VtermScreen& reference,
                                                         bool colours) {
  int inked = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Position at{column, row};
      const ShownCell got = shown.cell(at);
      if (is_scan_line(got.ch)) {
        return ::testing::AssertionFailure() << "a scan line at " << at << "\n"
                                             << screen_text(shown);
      }
      const ShownCell want = reference.cell(at);
      if (!is_block(want.ch)) continue;
      ++inked;
      const bool whole_cell = got.ch == want.ch || (got.ch == U' ' && shown.rendition(at).reverse);
      if (!whole_cell || (colours && got.text != want.text)) {
        return ::testing::AssertionFailure() << "no ink at " << at << ": " << got << " where the "
                                             << "UTF-8 run shows " << want << "\n"
                                             << screen_text(shown);
      }
    }
  }
  if (inked == 0) return ::testing::AssertionFailure() << "no block in the UTF-8 run";
  return ::testing::AssertionSuccess();
}

// The highlight's look differs from each neighbour's, and no text shows in
// its own background colour.
::testing::AssertionResult highlight_stands_out(const VtermScreen& term, Position highlight,
                                                std::initializer_list<Position> neighbours) {
  const Rendition lit = term.rendition(highlight);
  for (const Position& other : neighbours) {
    if (term.rendition(other) == lit) {
      return ::testing::AssertionFailure()
             << "the highlight at " << highlight << " looks like " << other << "\n"
             << screen_text(term);
    }
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Rendition r = term.rendition({column, row});
      if (term.cell({column, row}).ch != U' ' && r.text == r.background && r.text >= 0 && !r.bold) {
        return ::testing::AssertionFailure()
               << "text at " << Position{column, row} << " in its background colour";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct Row {
  const char* name;
  std::vector<std::string> environment;  // TERM, the locale, NO_COLOR
  Set set;
  bool colours_as_xterm;        // every cell in the xterm run's colours
  bool highlight_check;         // the highlight must stand out by its look
  bool private_locale = false;  // the locale from the tests' own LOCPATH
  // Terminals without xenl or rmam wrap as soon as the last column is written.
  testing::Margins margins = testing::Margins::autowrap_off;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

const Row kRows_[] = {
    {"Latin5Installed",
     {"TERM=xterm-256color", "LC_ALL=tr_TR.ISO-8859-9"},
     Set::latin5,
     true,
     false,
     true},
    {"Latin5NameOnly",
     {"TERM=xterm-256color", "LC_ALL=tr_TR.ISO-8859-9", "LOCPATH=/nonexistent"},
     Set::latin5,
     true,
     false},
    {"CLocale", {"TERM=xterm-256color", "LC_ALL=C"}, Set::ascii, true, false},
    {"Utf8NameOnly",
     {"TERM=xterm-256color", "LC_ALL=tr_TR.UTF-8", "LOCPATH=/nonexistent"},
     Set::utf8,
     true,
     false},
    {"Screen256", {"TERM=screen-256color"}, Set::utf8, true, true},
    {"TmuxFamily", {"TERM=tmux-no-such-256color"}, Set::utf8, true, true},
    {"LinuxEightColours", {"TERM=linux"}, Set::utf8, false, true},
    {"Vt100", {"TERM=vt100"}, Set::utf8, false, true},
    {"Vt100Latin5", {"TERM=vt100", "LC_ALL=tr_TR.ISO-8859-9"}, Set::latin5, false, true, true},
    {"NoColour", {"TERM=xterm-256color", "NO_COLOR=1"}, Set::utf8, false, true},
    {"XtermFamily", {"TERM=xterm-no-such-flavour"}, Set::utf8, false, true},
    {"AnsiWrapsAtOnce",
     {"TERM=ansi"},
     Set::utf8,
     false,
     true,
     false,
     testing::Margins::wrap_at_once},
    {"SunWrapsAtOnce", {"TERM=sun"}, Set::utf8, false, true, false, testing::Margins::wrap_at_once},
};

class OtherTerminal : public ::testing::TestWithParam<Row> {};

// Both runs reach the same state; the row's screen must be the xterm's
// through its set.
::testing::AssertionResult same_state(TavelinSession& row_run, TavelinSession& xterm,
                                      const Row& row) {
  return row_run.await([&](const VtermScreen& term) {
    xterm.pty().collect(1ms);  // the xterm run goes on too (the title ends by itself)
    return same_through(term, xterm.screen(), row.set, row.colours_as_xterm);
  });
}

// Output modes that would turn a carriage return into a newline (OCRNL) or
// drop one at the first column (ONOCR): the screens still stand as drawn
// through every move, and the modes come back as they were.
TEST(OutputModes, CarriageReturnsArriveAsSent) {
  FreshHome fresh;
  PtyOptions options = installed_command(fresh.home);
  options.output_modes_added = OCRNL | ONOCR;
  TavelinSession tavelin(options);
  ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
  tavelin.type(keys::kSpace);
  ASSERT_TRUE(tavelin.await_menu({1, 1}));
  for (int row = 2; row <= 4; ++row) {
    tavelin.type(keys::kDown);
    ASSERT_TRUE(tavelin.await_menu({1, row}));
  }
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

TEST_P(OtherTerminal, ShowsTheScreensThroughItsSetAndKeepsTheHighlight) {
  const Row& row = GetParam();
  TempDir xterm_home;
  TempDir row_home;
  PtyOptions options = installed_command(row_home, row.environment);
  if (row.private_locale) {
    ASSERT_TRUE(private_locales().made()) << "localedef could not make tr_TR.ISO-8859-9";
    options.environment.push_back("LOCPATH=" + private_locales().path());
  }
  TavelinSession xterm(installed_command(xterm_home));
  TavelinSession run(options, iconv_name(row.set), row.margins);

  ASSERT_TRUE(xterm.await_picture(Picture(installed_image("tav1.dat"))));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the title)";
  for (TavelinSession* session : {&xterm, &run}) session->type(keys::kSpace);
  ASSERT_TRUE(xterm.await_menu({1, 1}));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the brand menu)";

  // Down to BMW, which lists 25 models: its neighbours above, below, right.
  const BrandPlace bmw{1, 4};
  for (TavelinSession* session : {&xterm, &run}) session->type(keys::repeated(keys::kDown, 3));
  ASSERT_TRUE(xterm.await_menu(bmw));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the brand menu on BMW)";
  if (row.highlight_check) {
    // The characters are the same wherever the highlight stands: let the
    // run finish drawing.
    ASSERT_TRUE(run.await_idle());
    EXPECT_TRUE(highlight_stands_out(run.screen(), {10, 8}, {{10, 7}, {10, 9}, {36, 8}}));
  }

  for (TavelinSession* session : {&xterm, &run}) session->type(keys::kEnter);
  ASSERT_TRUE(xterm.await_browser(bmw, 1));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the model browser)";
  for (TavelinSession* session : {&xterm, &run}) session->type(keys::kDown);
  ASSERT_TRUE(xterm.await_browser(bmw, 2));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the model browser after Down)";
  if (row.highlight_check) {
    // The characters are the same wherever the highlight stands: let the
    // run finish drawing.
    ASSERT_TRUE(run.await_idle());
    EXPECT_TRUE(highlight_stands_out(run.screen(), {5, 2}, {{5, 1}, {5, 3}}));
  }

  // Back, and out: the closing screen's car and frames.
  for (TavelinSession* session : {&xterm, &run}) session->type(keys::kEscape);
  ASSERT_TRUE(xterm.await_menu({1, 1}));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the brand menu again)";
  for (TavelinSession* session : {&xterm, &run}) session->type(keys::kEscape);
  ASSERT_TRUE(xterm.await_picture(Picture(installed_image("tav3.dat"))));
  ASSERT_TRUE(same_state(run, xterm, row)) << "(the closing screen)";
  EXPECT_TRUE(ink_where_the_utf8_run_has_it(run.screen(), xterm.screen(), row.colours_as_xterm));
  EXPECT_EQ(run.screen().foreign_bytes(), 0u) << "bytes the terminal's set does not have";
}

INSTANTIATE_TEST_SUITE_P(Rows, OtherTerminal, ::testing::ValuesIn(kRows_),
                         [](const ::testing::TestParamInfo<Row>& param) {
                           return std::string(param.param.name);
                         });

struct Refusal {
  const char* name;
  std::vector<std::string> environment;
  std::string term_named;                                        // how the line names TERM
  std::string advice = "run tavelin in a full-screen terminal";  // in the user's language
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class UnusableTerminal : public ::testing::TestWithParam<Refusal> {};

// One line on standard error, status 1, nothing on the terminal: no
// companion has run and no byte reached it.
TEST_P(UnusableTerminal, SaysSoOnOneLineAndWritesNothingToTheTerminal) {
  const Refusal& refusal = GetParam();
  TempDir home;
  PtyOptions options = installed_command(home, refusal.environment);
  options.streams_on_terminal = false;
  PtySession pty(options);
  const std::optional<int> status = pty.await_exit(kPatience);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
  pty.settle();
  EXPECT_EQ(pty.drawn(), "");
  const std::string& said = pty.said();
  EXPECT_TRUE(said.starts_with("tavelin: ")) << said;
  EXPECT_NE(said.find(refusal.term_named), std::string::npos) << said;
  EXPECT_NE(said.find(refusal.advice), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnusableTerminal,
    ::testing::Values(Refusal{"Dumb", {"TERM=dumb"}, "\"dumb\""},
                      Refusal{"Unknown", {"TERM=no-such-terminal"}, "\"no-such-terminal\""},
                      Refusal{"Unset", {"TERM"}, "TERM"}, Refusal{"Empty", {"TERM="}, "TERM"},
                      Refusal{"DumbInTurkish",
                              {"TERM=dumb", "LC_ALL=tr_TR.UTF-8"},
                              "\"dumb\"",
                              "tam ekran bir uçbirimde çalıştırın"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tavelin::e2e
