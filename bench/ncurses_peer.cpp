// The start-up peer: an ncurses program that draws the same first screen as
// TAVELIN, cell for cell in text and colours (the brand menu as TAVELIN's own
// screens first draw it, read from the picture file the bench writes), once,
// and is ended by any key. The bench times it from fork until the terminal
// shows the whole picture, in the same run as TAVELIN. Like TAVELIN it reads
// the locale first, as ncurses asks of its programs (the library takes the
// character set from it).
//
//   tavelin_ncurses_peer PICTURE
#include <ncurses.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Picture {
  std::vector<std::string> rows;                         // UTF-8 text
  std::array<std::array<int, kColumns>, kRows> attrs{};  // PC attribute bytes
};

bool read_picture(const char* path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (int row = 0; row < kRows && std::getline(in, line); ++row) picture.rows.push_back(line);
  for (int row = 0; row < kRows && std::getline(in, line); ++row) {
    if (line.size() != std::size_t{2} * kColumns) return false;
    for (int column = 0; column < kColumns; ++column) {
      picture.attrs[row][column] = std::stoi(line.substr(std::size_t{2} * column, 2), nullptr, 16);
    }
  }
  return picture.rows.size() == kRows && in;
}

// The PC's colour numbers in curses' order (PC: blue 1, red 4; curses: red 1, blue 4).
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// The look of a PC attribute: a colour pair per text and background colour,
// bright text as the bright colour where the terminal has sixteen, else bold.
attr_t look(int attr) {
  const int text = attr & 15;
  const int background = (attr >> 4) & 7;
  const bool sixteen = COLORS >= 16;
  const short pair = static_cast<short>(1 + background * 16 + text);
  short foreground = kCursesColour[text & 7];
  if (text >= 8 && sixteen) foreground = static_cast<short>(foreground + 8);
  init_pair(pair, foreground, kCursesColour[background]);
  attr_t shown = COLOR_PAIR(pair);
  if (text >= 8 && !sixteen) shown |= A_BOLD;
  return shown;
}

// One UTF-8 character of `text` from `at`, which moves past it.
std::string next_character(const std::string& text, std::size_t& at) {
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  std::string character = text.substr(at, length);
  at += length;
  return character;
}

// Draws the picture, every cell in its colours, and sends it in one refresh.
void paint_first_screen(const Picture& picture) {
  start_color();
  for (int row = 0; row < kRows; ++row) {
    std::size_t at = 0;
    for (int column = 0; column < kColumns && at < picture.rows[row].size(); ++column) {
      attrset(look(picture.attrs[row][column]));
      mvaddstr(row, column, next_character(picture.rows[row], at).c_str());
    }
  }
  refresh();
}

}  // namespace

int main(int argc, char** argv) {
  Picture picture;
  if (argc != 2 || !read_picture(argv[1], picture)) {
    std::fputs("usage: tavelin_ncurses_peer PICTURE (as the bench writes it)\n", stderr);
    return 2;
  }
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  paint_first_screen(picture);
  getch();
  endwin();
  return 0;
}
