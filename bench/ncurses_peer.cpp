// The start-up peer: a minimal ncurses menu of the same size as TAVELIN's
// first screen (a frame, 33 entries in three columns on blue, one of them
// highlighted), painted once, then ended by any key. The bench times it from
// exec to the end of that first paint, in the same run as TAVELIN. Like
// TAVELIN it reads the locale first, as ncurses asks of its programs (the
// library takes the character set from it).
#include <ncurses.h>

#include <clocale>
#include <cstdio>

namespace {

constexpr int kColumns = 3;
constexpr int kRows = 11;

void paint() {
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_WHITE, COLOR_RED);
  bkgd(COLOR_PAIR(1));
  erase();
  box(stdscr, 0, 0);
  mvaddstr(1, 2, "Saat: 9:05:07");
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      char entry[16];
      std::snprintf(entry, sizeof entry, "MARKA %02d..", column * kRows + row + 1);
      if (column == 0 && row == 0) attron(COLOR_PAIR(2));
      mvaddstr(row + 4, 9 + column * 26, entry);
      if (column == 0 && row == 0) attroff(COLOR_PAIR(2));
    }
  }
  // The bench waits for this, on the bottom row: it is sent last.
  mvaddstr(LINES - 2, 2, "NCURSES MENU SHOWN");
  refresh();
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  paint();
  getch();
  endwin();
  return 0;
}
