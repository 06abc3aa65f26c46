// Start-up, the control loop and shutdown.
#include "control/program.h"

#include "catalogue/catalogue.h"
#include "control/platform.h"
#include "control/screens.h"
#include "screen/conio.h"
#include "screen/kit.h"

namespace tavelin {
namespace {

// A start refused by the drive or companion-file test is a failure, and says so.
constexpr int kStartRefused = 1;

void printf_at(int x, int y, const char* text) {
  go(x, y);
  platform().printf(text);
}

// A floppy disk as the current drive is refused.
bool surucu_testi() {
  if (platform().getdisk() >= 2) return true;
  renk(0, 7);
  clrscr();
  printf_at(10, 10, "Programi Harddiskinize Yuklemeliniz Gerekli");
  printf_at(10, 11, "Disket Uzerindeki Programi Calistiramazsiniz");
  return false;
}

// All three companion files must be there; the message does not say which
// one is missing.
bool dosya_testi() {
  for (const char* name : {"tav1.dat", "tav2.dat", "tav3.dat"}) {
    if (platform().findfirst(name)) continue;
    renk(0, 7);
    clrscr();
    printf_at(10, 10, "Programa ait dosyalar eksik");
    printf_at(10, 12, "Ana dosya TAVELIN.EXE");
    printf_at(10, 14, "Yardimci dosyalar TAV1.DAT - TAV2.DAT - TAV3.DAT");
    return false;
  }
  return true;
}

// The browser routine of the brand's column.
Ekran calistir(const ModelListesi& e) {
  switch (e.a1) {
    case 1:
      return pul1(e.a1, e.a2, e.maxy);
    case 2:
      return pul2(e.a1, e.a2, e.maxy);
    default:
      return pul3(e.a1, e.a2, e.maxy);
  }
}

void kontrol_dongusu(Ekran ekran) {
  while (!std::holds_alternative<Kapanis>(ekran)) ekran = calistir(ekran);
  kapanis();
}

}  // namespace

Ekran calistir(const Ekran& ekran) {
  if (const auto* giris = std::get_if<MarkaMenusu>(&ekran)) return pul(*giris);
  return calistir(std::get<ModelListesi>(ekran));
}

void yardimci_calistir(const char* veri_dosyasi) {
  // Run in place, with b.exe as the name it goes by (its argv[0]): nothing
  // in the directory is renamed or written, so any number of instances can
  // share it and a kill at any moment leaves it as it was. A termination
  // request waits until the companion has given the terminal back.
  platform().run_program("./tav2.dat", {"b.exe", veri_dosyasi});
}

void ilk_ekran() {
  renk(11, 15);
  clrscr();
  renk(9, 15);
  marka_sutunlari();
}

void kapanis() {
  renk(0, 7);
  clrscr();
  yardimci_calistir("tav3.dat");
}

int tavelin_main() {
  if (!surucu_testi() || !dosya_testi()) return kStartRefused;
  yardimci_calistir("tav1.dat");
  doldur();
  ilk_ekran();
  kontrol_dongusu(MarkaMenusu{});
  return 0;
}

}  // namespace tavelin
