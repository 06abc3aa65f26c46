#include "tty/tty_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "screen/ending.h"

namespace tavelin {
namespace {

using Clock = TtyReader::Clock;

// Bytes taken from the terminal in one read at most; the decoder's room
// limits it further.
constexpr std::size_t kReadChunk = 4096;

// The poll timeout that reaches `limit` without waking early; -1 for none.
int poll_timeout(std::optional<Clock::time_point> limit) {
  if (!limit) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*limit - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

std::optional<Clock::time_point> earlier(std::optional<Clock::time_point> a,
                                         std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

TtyReader::TtyReader(int fd, const Charset& charset) : fd_(fd), decoder_(charset) {}

bool TtyReader::typeahead() {
  if (decoder_.has_key()) return true;
  pollfd tty{fd_, POLLIN, 0};
  return ::poll(&tty, 1, 0) > 0 && (tty.revents & POLLIN) != 0;
}

TtyReader::Ready TtyReader::wait(std::optional<Clock::time_point> until, int wake_fd) const {
  Ready ready;
  ready.allowance = read_allowance();
  ready.room = ready.allowance > 0;
  pollfd watched[2] = {{ready.room ? fd_ : -1, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int count = ::poll(watched, 2, poll_timeout(earlier(decoder_.deadline(), until)));
  if (count > 0) {
    ready.input = watched[0].revents;
    ready.woken = watched[1].revents != 0;
  }
  ready.timed_out = count == 0;
  return ready;
}

bool TtyReader::just_found_silent() const {
  constexpr auto kStanding = std::chrono::milliseconds(1);
  return found_silent_ && Clock::now() - *found_silent_ < kStanding;
}

void TtyReader::take(const Ready& ready) {
  found_silent_.reset();
  if (ready.timed_out && ready.room) found_silent_ = Clock::now();
  // Nothing was waiting: whatever comes next is new, not left behind.
  if (ready.input == 0 && ready.room) backlog_ = false;
  if (ready.input != 0) read_input(ready.input, ready.allowance);
  decoder_.tick(Clock::now());
}

// What the decoder has room for; reading sparingly, one byte, and only
// while no whole key waits or a key is half read.
std::size_t TtyReader::read_allowance() const {
  const std::size_t room = std::min(kReadChunk, decoder_.room());
  if (!sparing_) return room;
  const bool key_unfinished = decoder_.deadline().has_value();
  return key_unfinished || !decoder_.has_key() ? std::min<std::size_t>(room, 1) : 0;
}

void TtyReader::read_input(short events, std::size_t wanted) {
  char bytes[kReadChunk];
  const ssize_t count = ::read(fd_, bytes, wanted);
  if (count > 0) {
    const std::string_view got(bytes, static_cast<std::size_t>(count));
    // Bytes left behind by the last read were there all along: the time the
    // screens took since is no silence that ends an Escape.
    if (backlog_) {
      decoder_.feed_backlog(got, Clock::now());
    } else {
      decoder_.feed(got, Clock::now());
    }
    backlog_ = static_cast<std::size_t>(count) == wanted;
    return;
  }
  // Nothing there yet after all.
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  }
  // End of file, EIO and the like: the terminal is gone, input has ended.
  throw Ending::exit_with(0);
}

}  // namespace tavelin
