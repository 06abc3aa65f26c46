#include "screen/kit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/conio.h"

namespace tavelin {

// T A V E L I N, strokes two columns wide and one row high.
const std::array<std::string_view, 6> kBanner = {
    "██████████   ██████   ██      ██  ████████ ██       ████████ ██      ██",
    "    ██      ██    ██  ██      ██  ██       ██          ██    ████    ██",
    "    ██     ██      ██ ██      ██  ██████   ██          ██    ██ ██   ██",
    "    ██     ██████████  ██    ██   ██       ██          ██    ██  ██  ██",
    "    ██     ██      ██   ██  ██    ██       ██          ██    ██   ██ ██",
    "    ██     ██      ██    ████     ████████ ████████ ████████ ██    ████",
};

const std::array<std::string_view, 6> kLabels = {
    "Silindir Hacmi(cc):", "Silindir Sayısı...:", "Motor Gucu(Hp)....:",
    "Agırlık(Kg).......:", "90 Km Sabit Hızla.:", "Sehir icinde......:",
};

void renk(int zemin, int yazi) {
  textbackground(zemin);
  textcolor(yazi);
}

void go(int satir, int sutun) {
  gotoxy(satir, sutun);
}

void cerceve(int sutun1, int satir1, int sutun2, int satir2, unsigned char sekil) {
  struct Style {
    unsigned char top_left, bottom_left, top_right, bottom_right, horizontal, vertical;
  };
  constexpr Style kDouble{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
  constexpr Style kSingle{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};
  const Style& s = sekil == 1 ? kDouble : kSingle;
  auto put = [](int column, int row, unsigned char code) {
    gotoxy(column, row);
    cprintf("%c", code);
  };
  put(sutun1, satir1, s.top_left);
  put(sutun1, satir2, s.bottom_left);
  put(sutun2, satir1, s.top_right);
  put(sutun2, satir2, s.bottom_right);
  for (int column = sutun1 + 1; column <= sutun2 - 1; ++column) {
    put(column, satir1, s.horizontal);
    put(column, satir2, s.horizontal);
  }
  for (int row = satir1 + 1; row <= satir2 - 1; ++row) {
    put(sutun1, row, s.vertical);
    put(sutun2, row, s.vertical);
  }
}

void ses() {
  sound(500);
  // A terminal that cannot sound the tone is not held up for the silence.
  if (devices().audible()) delay(5);
  nosound();
}

namespace {

// The clock's text as cprintf("%d:%d:%d", hour, minute, second) writes it,
// padded with blanks to a real time's longest, 8 characters: it is drawn
// every second, so it is put together here without the formatter.
struct ClockText {
  static constexpr int kLongest = 8;
  std::array<std::uint8_t, 11> codes{};  // room for three numbers of 0 to 255
  int length = 0;                        // of the time itself, without the blanks

  void put(int code) {
    codes[static_cast<std::size_t>(length++)] = static_cast<std::uint8_t>(code);
  }
  void put_number(int n) {
    if (n >= 100) put('0' + n / 100);
    if (n >= 10) put('0' + n / 10 % 10);
    put('0' + n % 10);
  }
  std::basic_string_view<std::uint8_t> padded() const {
    return {codes.data(), static_cast<std::size_t>(std::max(length, kLongest))};
  }
};

ClockText clock_text(const TimeOfDay& time) {
  ClockText text;
  text.codes.fill(' ');
  text.put_number(time.ti_hour);
  text.put(':');
  text.put_number(time.ti_min);
  text.put(':');
  text.put_number(time.ti_sec);
  return text;
}

}  // namespace

void saat() {
  const ClockText text = clock_text(devices().gettime());
  renk(11, 9);
  go(20, 1);
  // The text is 5 to 8 characters long; the blanks after it clear what a
  // longer one left behind, then the cursor goes back just after the time.
  console().write(text.padded());
  go(20 + text.length, 1);
}

void tarih() {
  const Date date = devices().getdate();
  renk(11, 9);
  go(64, 1);
  cprintf("Tarih: %d/%d/%d", date.da_day, date.da_mon, date.da_year);
}

void demo() {
  renk(11, 12);
  for (int r = 1; r <= 6; ++r) {
    go(5, 18 + r);
    cprintf(kBanner[r - 1]);
  }
}

void teknik() {
  for (int i = 1; i <= 6; ++i) {
    go(50, 10 + i);
    cprintf(kLabels[i - 1]);
  }
}

}  // namespace tavelin
