// The floor of the key round trip: a program that does nothing for a key but
// what any program must, on its terminal: it waits for the key, reads it and
// writes its answer, in one write. The answers are the bytes TAVELIN sends
// for the same keys, worked out by the bench beforehand and read from a file
// before the first key, so no screen work is done here.
//
//   tavelin_key_floor ANSWERS [--as-tavelin]
//
// ANSWERS holds records of a line "KEY-BYTES ANSWER-BYTES" followed by the
// answer's bytes: first the first screen (KEY-BYTES 0), written at once,
// then one record per key in the order they are typed. Bytes of several keys
// read together are answered together, in one write.
//
// By itself it takes the least any program needs: a blocking read, and a raw
// mode without output processing. With --as-tavelin it waits and reads as
// TAVELIN does: in poll on the terminal and a pipe of its own (the wake-up
// of TAVELIN's signal handlers), then a read of a non-blocking terminal, in
// TAVELIN's raw mode, which keeps output processing (a newline goes out as a
// carriage return and a newline).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct Answers {
  char* bytes = nullptr;        // every answer, one after the other
  std::size_t* ends = nullptr;  // where answer i ends in `bytes`; it starts where i - 1 ends
  std::size_t* key_bytes = nullptr;
  std::size_t count = 0;
};

std::size_t starts(const Answers& answers, std::size_t i) {
  return i == 0 ? 0 : answers.ends[i - 1];
}

// The whole file, in memory; nullptr when it cannot be read.
char* read_file(const char* path, std::size_t& size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat about {};
  if (fd < 0 || ::fstat(fd, &about) != 0) return nullptr;
  size = static_cast<std::size_t>(about.st_size);
  char* text = static_cast<char*>(std::malloc(size + 1));
  std::size_t got = 0;
  while (text != nullptr && got < size) {
    const ssize_t n = ::read(fd, text + got, size - got);
    if (n <= 0) return nullptr;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (text != nullptr) text[size] = '\0';
  return text;
}

// The answers of the file at `path`; none when it is not as the bench writes it.
bool read_answers(const char* path, Answers& answers) {
  std::size_t size = 0;
  char* text = read_file(path, size);
  if (text == nullptr) return false;
  // At most one record per newline, since each has its own line.
  std::size_t records = 1;
  for (std::size_t i = 0; i < size; ++i) records += text[i] == '\n' ? 1 : 0;
  answers.bytes = static_cast<char*>(std::malloc(size + 1));
  answers.ends = static_cast<std::size_t*>(std::malloc(records * sizeof(std::size_t)));
  answers.key_bytes = static_cast<std::size_t*>(std::malloc(records * sizeof(std::size_t)));
  if (answers.bytes == nullptr || answers.ends == nullptr || answers.key_bytes == nullptr) {
    return false;
  }
  std::size_t at = 0;
  std::size_t packed = 0;
  while (at < size) {
    char* end = nullptr;
    const unsigned long key = std::strtoul(text + at, &end, 10);
    const unsigned long length = std::strtoul(end, &end, 10);
    if (*end != '\n' || length > size - static_cast<std::size_t>(end + 1 - text)) return false;
    at = static_cast<std::size_t>(end + 1 - text);
    std::memcpy(answers.bytes + packed, text + at, length);
    at += length;
    packed += length;
    answers.key_bytes[answers.count] = key;
    answers.ends[answers.count++] = packed;
  }
  std::free(text);
  return answers.count > 0;
}

void send(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      _exit(1);
    }
  }
}

// TAVELIN's raw mode (src/tty/tty.cpp), output processing kept.
void tavelin_raw(termios& modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_oflag &= ~static_cast<tcflag_t>(OCRNL | ONOCR);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

bool enter_raw(int tty, bool as_tavelin) {
  termios modes{};
  if (::tcgetattr(tty, &modes) != 0) return false;
  if (as_tavelin) {
    tavelin_raw(modes);
  } else {
    ::cfmakeraw(&modes);
  }
  return ::tcsetattr(tty, TCSANOW, &modes) == 0;
}

// Waits as TAVELIN does, in poll on the terminal and its wake-up pipe.
void await_input(int tty, int wake) {
  pollfd watched[2] = {{tty, POLLIN, 0}, {wake, POLLIN, 0}};
  while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool as_tavelin = argc == 3 && std::strcmp(argv[2], "--as-tavelin") == 0;
  Answers answers;
  if ((argc != 2 && !as_tavelin) || !read_answers(argv[1], answers)) {
    static const char kUsage[] = "usage: tavelin_key_floor ANSWERS [--as-tavelin]\n";
    send(2, kUsage, sizeof kUsage - 1);
    return 2;
  }
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | (as_tavelin ? O_NONBLOCK : 0));
  int wake[2] = {-1, -1};
  if (tty < 0 || !enter_raw(tty, as_tavelin) || (as_tavelin && ::pipe2(wake, O_CLOEXEC) != 0)) {
    return 1;
  }
  send(tty, answers.bytes, answers.ends[0]);
  std::size_t next = 1;     // the first key not answered yet
  std::size_t pending = 0;  // bytes read of keys not answered yet
  char input[128];
  for (;;) {
    if (as_tavelin) await_input(tty, wake[0]);
    const ssize_t got = ::read(tty, input, sizeof input);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return 0;  // the terminal is gone
    }
    pending += static_cast<std::size_t>(got);
    const std::size_t first = next;
    while (next < answers.count && pending >= answers.key_bytes[next]) {
      pending -= answers.key_bytes[next++];
    }
    if (next > first) {
      send(tty, answers.bytes + starts(answers, first),
           answers.ends[next - 1] - starts(answers, first));
    }
  }
}
