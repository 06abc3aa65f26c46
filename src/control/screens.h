// The program's screens. Each runs until the user leaves it and then names
// the next screen; the control loop runs the screen so named, so no screen
// calls another and going back and forth costs nothing that adds up.
#pragma once

#include <variant>

namespace tavelin {

// The brand menu with the highlight in brand column `a1`, `maxy` entries per
// column, showing slot `a2` of the catalogue (the brand names). Start-up
// and the way back from a browser both enter it so.
struct MarkaMenusu {
  int a1 = 1;
  int maxy = 11;
  int a2 = 0;
  friend bool operator==(const MarkaMenusu&, const MarkaMenusu&) = default;
};

// The model browser of the brand in column `a1`, row `a2`, listing `maxy`
// models.
struct ModelListesi {
  int a1 = 1;
  int a2 = 1;
  int maxy = 1;
  friend bool operator==(const ModelListesi&, const ModelListesi&) = default;
};

// The shutdown sequence, which ends the program.
struct Kapanis {
  friend bool operator==(const Kapanis&, const Kapanis&) = default;
};

// The next screen to run, with its entry arguments.
using Ekran = std::variant<MarkaMenusu, ModelListesi, Kapanis>;

// The brand menu: brand column a1, maxy entries per column, slot a2.
Ekran pul(int a1, int maxy, int a2);
inline Ekran pul(const MarkaMenusu& e) {
  return pul(e.a1, e.maxy, e.a2);
}
// The model browser of brand (a1, a2), listing maxy models. One routine
// serves all three brand columns.
Ekran pul1(int a1, int a2, int maxy);
Ekran pul2(int a1, int a2, int maxy);
Ekran pul3(int a1, int a2, int maxy);

// Runs the screen `ekran` names (a brand menu or a model browser, not
// Kapanis) and returns the one it names next: one step of the control loop.
Ekran calistir(const Ekran& ekran);

// The 33 brand names in their three columns, white on blue.
void marka_sutunlari();

}  // namespace tavelin
