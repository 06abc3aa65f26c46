// The model browser: a brand's models on the left, the technical data sheet
// of the highlighted model in a framed panel on the right.
#include <algorithm>

#include "catalogue/catalogue.h"
#include "control/screens.h"
#include "screen/conio.h"
#include "screen/kit.h"

namespace tavelin {
namespace {

constexpr int kEscape = 27;
constexpr int kYukari = 72, kAsagi = 80;

struct Liste {
  int a1, a2, maxy;
  static constexpr int x = 5;
  static constexpr int t = 0;

  const char* model(int i) const { return menu[a1][a2][i]; }

  void giris() const {
    cerceve(4, 1, 33, 25, 1);
    for (int v = 47; v <= 76; ++v) {
      for (int z = 9; z <= 18; ++z) {
        go(v, z);
        cprintf("█");
      }
    }
    renk(4, 15);
    cerceve(47, 9, 76, 18, 2);
    renk(11, 5);
    go(36, 5);
    cprintf("%s Marka Otomobillerin Modelleri", menu[a1][a2][0]);
    renk(11, 0);
    go(46, 8);
    cprintf("T E K N i K  O Z E L L i K L E R");
  }

  void gecis(int k) const {
    renk(11, 0);
    ses();
    teknik();
    renk(11, 1);
    if (const auto sheet = data_sheet(a1, a2, k)) {
      for (int n = 1; n <= 6; ++n) {
        go(70, 10 + n);
        cprintf("%s", (*sheet)[static_cast<std::size_t>(n - 1)]);
      }
    }
    renk(9, 15);
    for (int y = 1; y <= maxy; ++y) {
      go(x, y + t);
      cprintf("%s", model(y));
    }
    renk(12, 15);
    go(x, k + t);
    cprintf("%s", model(k));
  }
};

// Escape: the brand columns come back on a cleared screen.
Ekran cikis() {
  renk(11, 7);
  clrscr();
  renk(9, 15);
  marka_sutunlari();
  return MarkaMenusu{};
}

Ekran model_listesi(int a1, int a2, int maxy) {
  // The list has 25 rows and no scrolling; a larger count is never passed.
  const Liste liste{a1, a2, std::clamp(maxy, 1, 25)};
  liste.giris();
  int k = 1;
  for (;;) {
    liste.gecis(k);
    for (bool yeni_gecis = false; !yeni_gecis;) {
      int tus = getch();
      if (tus == kEscape) return cikis();
      if (tus == 0) tus = getch();
      if (tus == kYukari) {
        k = k == 1 ? liste.maxy : k - 1;
        yeni_gecis = true;
      } else if (tus == kAsagi) {
        k = k == liste.maxy ? 1 : k + 1;
        yeni_gecis = true;
      }
    }
  }
}

}  // namespace

Ekran pul1(int a1, int a2, int maxy) {
  return model_listesi(a1, a2, maxy);
}
Ekran pul2(int a1, int a2, int maxy) {
  return model_listesi(a1, a2, maxy);
}
Ekran pul3(int a1, int a2, int maxy) {
  return model_listesi(a1, a2, maxy);
}

}  // namespace tavelin
