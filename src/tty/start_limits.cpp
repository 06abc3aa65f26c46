#include "tty/start_limits.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "messages/messages.h"

namespace tavelin {
namespace {

// Enough for what follows running out of memory: reading the message
// catalogue, the message itself, the exception that carries the failure up
// and the hand-back. A mapping of its own, not the heap's: given back, it
// frees address space for any use, which is what a `ulimit -v` counts.
constexpr std::size_t kReserveBytes = std::size_t{128} * 1024;

void* reserve = nullptr;

constexpr const char* kNoMemory = N_("not enough memory");

void give_back_reserve() {
  if (reserve == nullptr) return;
  ::munmap(reserve, kReserveBytes);
  reserve = nullptr;
}

// Never tries again with the reserve given back: the program would go on
// with nothing left for its ending.
void on_no_memory() {
  give_back_reserve();
  throw std::bad_alloc();
}

std::string kilobytes(rlim_t bytes) {
  return std::to_string(bytes / 1024);
}

}  // namespace

std::optional<StackRefusal> stack_refusal() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return std::nullopt;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kStackNeeded) return std::nullopt;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kStackNeeded) {
    // The main thread's stack grows up to the limit in force when it grows.
    rlimit raised = limit;
    raised.rlim_cur = kStackNeeded;
    if (::setrlimit(RLIMIT_STACK, &raised) == 0) return std::nullopt;
  }
  constexpr const char* kTooSmall =
      N_("the stack size limit is %1$s kB and %2$s kB are needed: raise it with ulimit -s %2$s");
  const bool plain = limit.rlim_max < kStackForMessages;
  return StackRefusal{fill_in(plain ? kTooSmall : translate(kTooSmall),
                              {kilobytes(limit.rlim_max), kilobytes(kStackNeeded)}),
                      plain};
}

bool take_memory_reserve() {
  void* got = ::mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) return false;
  reserve = got;
  std::set_new_handler(on_no_memory);
  return true;
}

std::string out_of_memory_line() {
  give_back_reserve();
  return translate(kNoMemory);
}

void say_plainly(const char* program, const char* line) {
  for (const char* part : {program, ": ", line, "\n"}) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, part, std::strlen(part));
  }
}

void say_out_of_memory_plainly(const char* program) {
  say_plainly(program, kNoMemory);
}

}  // namespace tavelin
