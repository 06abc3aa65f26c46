// The program's screens. Each runs until the user leaves it and then names
// the next screen; the control loop runs the screen so named, so no screen
// calls another and going back and forth costs nothing that adds up.
#pragma once

namespace tavelin {

struct Ekran {
  enum class Tur { marka_menusu, model_listesi, kapanis };
  Tur tur;
  // Brand menu: pul(a1, maxy, a2). Model browser: pul1/2/3(a1, a2, maxy).
  int a, b, c;
};

// The brand menu: brand column a1, maxy entries per column, slot a2.
Ekran pul(int a1, int maxy, int a2);
// The model browser of brand (a1, a2), listing maxy models. One routine
// serves all three brand columns.
Ekran pul1(int a1, int a2, int maxy);
Ekran pul2(int a1, int a2, int maxy);
Ekran pul3(int a1, int a2, int maxy);

// The 33 brand names in their three columns, white on blue.
void marka_sutunlari();

}  // namespace tavelin
