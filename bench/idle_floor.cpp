// The floor of the idle figure: a program that does nothing but what any
// clock needs, on its terminal: it sleeps until the wall clock's next
// second, writes one clock tick's bytes (a move and a digit) and sleeps
// again. It shows "IDLE FLOOR SHOWN" first, for the bench to wait for.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>
#include <string_view>

namespace {

int until_next_second_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long left = (1'000'000'000L - now.tv_nsec + 999'999) / 1'000'000;
  return left < 1 ? 1 : static_cast<int>(left);
}

void send(int fd, std::string_view bytes) {
  if (::write(fd, bytes.data(), bytes.size()) < 0) _exit(1);
}

}  // namespace

int main() {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return 1;
  send(tty, "IDLE FLOOR SHOWN");
  char digit = '0';
  for (;;) {
    pollfd input{tty, POLLIN, 0};
    if (::poll(&input, 1, until_next_second_ms()) != 0) return 0;  // a key, or the end
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    const char tick[] = {'\x1b', '[', '1', ';', '2', '7', 'H', digit};
    send(tty, std::string_view(tick, sizeof tick));
  }
}
