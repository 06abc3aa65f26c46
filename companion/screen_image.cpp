#include "screen_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "messages/messages.h"

namespace tavelin {
namespace {

// Closes the descriptor on every way out of load_image.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file's name, then what is wrong with it; `why` names the system's
// reason, where there is one, by its "%s".
[[noreturn]] void fail(const std::string& path, const char* why, std::string_view reason = {}) {
  throw ImageFileError(path + ": " + fill_in(translate(why), {reason}));
}

std::string system_reason() {
  return reason_of(errno);
}

// Only an ordinary file of the right size is worth reading; anything else
// (a directory, a device, a pipe) is refused before a byte is read.
void check_kind_and_size(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(path, N_("cannot examine: %s"), system_reason());
  if (S_ISDIR(info.st_mode)) fail(path, N_("is a directory, not a screen image"));
  if (!S_ISREG(info.st_mode)) fail(path, N_("is not an ordinary file, so not a screen image"));
  if (info.st_size != static_cast<off_t>(kImageBytes)) {
    throw ImageFileError(path + ": " +
                         fill_in(translate("%s bytes; a screen image has exactly %s"),
                                 {std::to_string(info.st_size), std::to_string(kImageBytes)}));
  }
}

std::string read_all(int fd, const std::string& path) {
  std::string bytes(kImageBytes + 1, '\0');  // one more, to notice a file that grew
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(path, N_("cannot read: %s"), system_reason());
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::string encode_image(const Cells& cells) {
  std::string bytes;
  bytes.reserve(kImageBytes);
  for (const Cell& cell : cells) {
    bytes.push_back(static_cast<char>(cell.code));
    bytes.push_back(static_cast<char>(cell.attr));
  }
  return bytes;
}

std::optional<Cells> decode_image(std::string_view bytes) {
  if (bytes.size() != kImageBytes) return std::nullopt;
  Cells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].code = static_cast<std::uint8_t>(bytes[2 * i]);
    cells[i].attr = static_cast<std::uint8_t>(bytes[2 * i + 1]);
  }
  return cells;
}

Cells load_image(const std::string& path) {
  // Non-blocking, so that a pipe of that name cannot hold the open up.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail(path, N_("cannot open: %s"), system_reason());
  check_kind_and_size(fd.get(), path);
  const std::string bytes = read_all(fd.get(), path);
  const std::optional<Cells> cells = decode_image(bytes);
  if (!cells) fail(path, N_("changed size while it was read"));
  return *cells;
}

}  // namespace tavelin
