// The brand menu: the 33 brands in three columns, a highlight the arrow keys
// move, the running clock, the date, the memory line and the banner.
#include "catalogue/catalogue.h"
#include "control/platform.h"
#include "control/screens.h"
#include "screen/conio.h"
#include "screen/kit.h"

namespace tavelin {
namespace {

constexpr int kEscape = 27;
constexpr int kEnter = 13;
constexpr int kYukari = 72, kAsagi = 80, kSol = 75, kSag = 77;

// Screen column of each brand column's first character.
constexpr int sutun_x(int sayi) {
  return sayi == 1 ? 10 : sayi == 2 ? 36 : 62;
}

struct MarkaSecimi {
  int maxy, a2;
  int sayi, x, k;
  static constexpr int t = 4;

  void yaz(int sutun, int satir) const { cprintf("%s", menu[sutun][satir][a2]); }

  // One pass: the beep, the current column in white on blue, its highlighted
  // row in white on red, the clock's caption.
  void gecis() const {
    renk(9, 15);
    ses();
    for (int y = 1; y <= maxy; ++y) {
      go(x, y + t);
      yaz(sayi, y);
    }
    renk(12, 15);
    go(x, k + t);
    yaz(sayi, k);
    renk(11, 0);
    go(15, 1);
    cprintf("Saat:");
  }

  // The clock keeps running until a key is waiting. Between two redraws the
  // menu sleeps until the shown second changes or a key comes.
  static void saat_yoklamasi() {
    for (;;) {
      saat();
      if (kbhit()) return;
      wait_for_key(devices().until_next_second());
    }
  }

  // Leaving a column: its highlighted entry is written back in white on blue.
  void sutun_degistir(int yeni_sayi) {
    renk(9, 15);
    go(x, k + t);
    yaz(sayi, k);
    sayi = yeni_sayi;
    x = sutun_x(sayi);
  }

  // Acts on a key code read after the prefix 0, or on a plain key of the
  // same code (H, K, M, P); true when the highlight moved. Escape and Enter
  // act only as a first code, in pul. The keys, tested in this order:
  //
  //   key     when           the highlight
  //   Right   column 1       to column 2, same row
  //   Right   column 2       to column 3, same row
  //   Left    column 3       to column 2, same row
  //   Left    column 2       to column 1, same row
  //   Up      row 1          to the last row (wraps)
  //   Down    the last row   to row 1 (wraps)
  //   Up      any other row  one row up
  //   Down    any other row  one row down
  //   other   -              stays: no redraw, no beep, no clock
  //
  // Left in column 1 and Right in column 3 are "other" keys.
  bool hareket(int tus) {
    // One branch per row above, so two rows with the same action stay two.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if (tus == kSag && sayi == 1) {
      sutun_degistir(2);
    } else if (tus == kSag && sayi == 2) {
      sutun_degistir(3);
    } else if (tus == kSol && sayi == 3) {
      sutun_degistir(2);
    } else if (tus == kSol && sayi == 2) {
      sutun_degistir(1);
    } else if (tus == kYukari && k == 1) {
      k = maxy;
    } else if (tus == kAsagi && k == maxy) {
      k = 1;
    } else if (tus == kYukari) {
      --k;
    } else if (tus == kAsagi) {
      ++k;
    } else {
      return false;
    }
    return true;
  }
};

Ekran model_listesine(int sayi, int k) {
  return ModelListesi{sayi, k, listed_count(sayi, k)};
}

}  // namespace

Ekran pul(int a1, int maxy, int a2) {
  MarkaSecimi m{maxy, a2, a1, sutun_x(a1), 1};

  renk(11, 15);
  cerceve(8, 3, 73, 17, 1);
  demo();
  renk(11, 10);
  go(46, 2);
  cprintf("Ana Bellek Miktarı:%d Kbyte", platform().biosmemory());
  tarih();

  for (;;) {
    m.gecis();
    MarkaSecimi::saat_yoklamasi();
    for (bool yeni_gecis = false; !yeni_gecis;) {
      int tus = getch();
      if (tus == kEscape) return Kapanis{};
      if (tus == kEnter) {
        renk(11, 10);
        clrscr();
        return model_listesine(m.sayi, m.k);
      }
      if (tus == 0) tus = getch();
      yeni_gecis = m.hareket(tus);
    }
  }
}

void marka_sutunlari() {
  for (int sayi = 1; sayi <= 3; ++sayi) {
    for (int f = 1; f <= 11; ++f) {
      go(sutun_x(sayi), f + 4);
      cprintf("%s", menu[sayi][f][0]);
    }
  }
}

}  // namespace tavelin
