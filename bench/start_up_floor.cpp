// The floor of the start-up figure: the least any program does that runs the
// companion as TAVELIN must and then shows TAVELIN's first screen. It reads
// the first screen's bytes from the file named first (the bench writes there
// what TAVELIN's presenter sends for it, enter sequence included), runs
// ./tav2.dat by the name b.exe on tav1.dat and waits for it, then writes the
// bytes in one write to the terminal it was started on. With a second word,
// --no-companion, it skips the companion run. It ends on a line typed.
// The C library alone: nothing else is loaded or initialised.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// Larger than any first screen's bytes.
char screen[1 << 16];

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0) return 2;
  const ssize_t length = ::read(file, screen, sizeof screen);
  ::close(file);
  if (length <= 0) return 2;
  const bool companion = argc < 3 || std::strcmp(argv[2], "--no-companion") != 0;
  if (companion) {
    char name[] = "b.exe";
    char data[] = "tav1.dat";
    char* words[] = {name, data, nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, "./tav2.dat", nullptr, nullptr, words, environ) == 0) {
      int status = 0;
      ::waitpid(child, &status, 0);
    }
  }
  if (::write(STDOUT_FILENO, screen, static_cast<size_t>(length)) != length) return 1;
  char line[64];
  return ::read(STDIN_FILENO, line, sizeof line) >= 0 ? 0 : 1;
}
