// The start-up peer: an ncurses program that draws the same first screen as
// TAVELIN, cell for cell in text and colours (the brand menu as TAVELIN's own
// screens first draw it, read from the picture file the bench writes), once,
// and is ended by any key. The bench times it from fork until the terminal
// shows the whole picture, in the same run as TAVELIN. Like TAVELIN it reads
// the locale first, as ncurses asks of its programs (the library takes the
// character set from it).
//
//   tavelin_ncurses_peer PICTURE [--idle-menu | --browse | --time-initscr |
//                                 --then PICTURE2 | --menu-keys]
//
// With --idle-menu it stands idle on that screen instead, its clock redrawn
// each time the second changes, as TAVELIN's is, until a key comes. With
// --browse, Enter shows a browser (25 models in a frame, one highlighted, and
// a data sheet) and Escape the first screen again, until any other key. With
// --time-initscr it writes how long initscr took, in microseconds. With
// --then, a key makes it paint PICTURE2 over the first, as one refresh.
#include <ncurses.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Picture {
  std::vector<std::string> rows;                         // UTF-8 text
  std::array<std::array<int, kColumns>, kRows> attrs{};  // PC attribute bytes
};

bool read_picture(std::istream& in, Picture& picture) {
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

bool read_picture(const char* path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  return read_picture(in, picture);
}

// Every picture of the file, one after the other.
std::vector<Picture> read_pictures(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Picture> pictures;
  for (Picture picture; read_picture(in, picture); picture = Picture{}) {
    pictures.push_back(picture);
  }
  return pictures;
}

// The PC's colour numbers in curses' order (PC: blue 1, red 4; curses: red 1, blue 4).
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// The colour number of each PC colour (0-15) where TAVELIN_PEER_COLOURS
// lists them, comma-separated (the bench gives the nearest fixed entries of
// 256, as TAVELIN sends them by default); empty: the terminal's own 16.
std::vector<short> listed_colours() {
  std::vector<short> numbers;
  const char* list = std::getenv("TAVELIN_PEER_COLOURS");
  std::istringstream in(list != nullptr ? list : "");
  for (std::string number; std::getline(in, number, ',');) {
    numbers.push_back(static_cast<short>(std::stoi(number)));
  }
  if (numbers.size() != 16 || COLORS < 256) numbers.clear();
  return numbers;
}

// The look of a PC attribute: a colour pair per text and background colour,
// bright text as the bright colour where the terminal has sixteen, else bold.
attr_t look(int attr) {
  static const std::vector<short> listed = listed_colours();
  const int text = attr & 15;
  const int background = (attr >> 4) & 7;
  const bool sixteen = COLORS >= 16;
  const short pair = static_cast<short>(1 + background * 16 + text);
  short foreground = kCursesColour[text & 7];
  if (text >= 8 && sixteen) foreground = static_cast<short>(foreground + 8);
  short back = kCursesColour[background];
  if (!listed.empty()) {
    foreground = listed[static_cast<std::size_t>(text)];
    back = listed[static_cast<std::size_t>(background)];
  }
  // Each pair made once, as a program sets its colours up once.
  static std::array<bool, 1 + 8 * 16> made{};
  if (!made[static_cast<std::size_t>(pair)]) {
    init_pair(pair, foreground, back);
    made[static_cast<std::size_t>(pair)] = true;
  }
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

// Draws one row of the picture, every cell in its colours.
void paint_row(const Picture& picture, int row) {
  std::size_t at = 0;
  for (int column = 0; column < kColumns && at < picture.rows[row].size(); ++column) {
    attrset(look(picture.attrs[row][column]));
    mvaddstr(row, column, next_character(picture.rows[row], at).c_str());
  }
}

// Draws the picture, every cell in its colours, and sends it in one refresh.
void paint_first_screen(const Picture& picture) {
  start_color();
  for (int row = 0; row < kRows; ++row) paint_row(picture, row);
  refresh();
}

// Up and Down go through the pictures (the brand menu with each entry
// highlighted in turn), round at either end, as TAVELIN's menu does; each
// key draws the rows that differ from the picture before, one refresh.
void menu_keys(const std::vector<Picture>& pictures) {
  // The arrows in the terminal's normal cursor-key mode too, which the bench
  // types, beside the application mode ncurses asks for.
  define_key("\x1b[A", KEY_UP);
  define_key("\x1b[B", KEY_DOWN);
  const std::size_t count = pictures.size();
  std::size_t shown = 0;
  for (;;) {
    const int key = getch();
    std::size_t next = shown;
    if (key == KEY_DOWN) {
      next = (shown + 1) % count;
    } else if (key == KEY_UP) {
      next = (shown + count - 1) % count;
    } else {
      return;
    }
    for (int row = 0; row < kRows; ++row) {
      if (pictures[next].rows[row] != pictures[shown].rows[row] ||
          pictures[next].attrs[row] != pictures[shown].attrs[row]) {
        paint_row(pictures[next], row);
      }
    }
    refresh();
    shown = next;
  }
}

// ---- The modes for the bench's other figures ----

// Milliseconds until the wall clock's next second, at least 1.
int until_next_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long left = (1'000'000'000L - now.tv_nsec + 999'999) / 1'000'000;
  return left < 1 ? 1 : static_cast<int>(left);
}

// The time where TAVELIN's clock stands, in its colours (light blue on cyan),
// blanks after it as far as the longest time reaches.
void draw_clock() {
  const std::time_t seconds = std::time(nullptr);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%d:%d", parts.tm_hour, parts.tm_min, parts.tm_sec);
  attrset(look(0x39));
  mvprintw(0, 19, "%-8s", text);
  refresh();
}

// The clock ticks once a second until a key is typed.
void idle_menu() {
  for (;;) {
    draw_clock();
    timeout(until_next_second());
    if (getch() != ERR) return;
  }
}

// A browser the size of TAVELIN's: 25 models in a frame, the first
// highlighted, and a framed data sheet of six lines beside them.
void paint_browser() {
  attrset(look(0x3A));
  erase();
  for (int row = 0; row < kRows; ++row) {
    char model[40];
    std::snprintf(model, sizeof model, "MODEL %02d......................", row + 1);
    attrset(look(row == 0 ? 0x4F : 0x1F));
    mvaddstr(row, 4, model);
  }
  attrset(look(0x1F));
  WINDOW* sheet = subwin(stdscr, 10, 30, 8, 46);
  box(sheet, 0, 0);
  for (int line = 1; line <= 6; ++line) mvwaddstr(sheet, line + 1, 2, "Silindir Hacmi(cc): 1596");
  delwin(sheet);
  // The bench waits for this: it is sent last.
  mvaddstr(kRows - 2, 40, "NCURSES BROWSER SHOWN");
  refresh();
}

// Back and forth between the first screen and the browser, as the bench
// types.
void browse(const Picture& picture) {
  set_escdelay(25);  // a lone Escape after as long a silence as TAVELIN waits
  for (;;) {
    const int key = getch();
    if (key == '\r' || key == '\n') {
      paint_browser();
    } else if (key == 27) {
      paint_first_screen(picture);
    } else {
      return;
    }
  }
}

// Writes the time since `before` as "INITSCR <microseconds> US".
void report_initscr_time(const timespec& before) {
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &after);
  const double us = static_cast<double>(after.tv_sec - before.tv_sec) * 1e6 +
                    static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e3;
  char text[48];
  std::snprintf(text, sizeof text, "INITSCR %.1f US", us);
  mvaddstr(2, 2, text);
  refresh();
}

bool mode_is(int argc, char** argv, const char* mode) {
  return argc >= 3 && std::strcmp(argv[2], mode) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Picture picture;
  Picture second;
  const bool then = mode_is(argc, argv, "--then");
  const bool menu = mode_is(argc, argv, "--menu-keys");
  const std::vector<Picture> pictures = menu ? read_pictures(argv[1]) : std::vector<Picture>{};
  if (argc < 2 || argc > (then ? 4 : 3) || !read_picture(argv[1], picture) ||
      (then && (argc != 4 || !read_picture(argv[3], second))) || (menu && pictures.size() < 2)) {
    std::fputs(
        "usage: tavelin_ncurses_peer PICTURE [--idle-menu | --browse | --time-initscr |"
        " --then PICTURE2 | --menu-keys] (pictures as the bench writes them)\n",
        stderr);
    return 2;
  }
  std::setlocale(LC_ALL, "");
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  initscr();
  if (mode_is(argc, argv, "--time-initscr")) report_initscr_time(before);
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  paint_first_screen(picture);
  if (mode_is(argc, argv, "--idle-menu")) {
    idle_menu();
  } else if (mode_is(argc, argv, "--browse")) {
    browse(picture);
  } else if (menu) {
    menu_keys(pictures);
  } else if (then) {
    getch();
    paint_first_screen(second);
    getch();
  } else {
    getch();
  }
  endwin();
  return 0;
}
