// A shim preloaded (LD_PRELOAD) into the real program to make memory run
// out once the terminal has been taken: from the first raw-mode tcsetattr
// on, the first request that the program's own code makes (its operator
// new, not the C library's internals, which cope with a failure on their
// own) fails, as a malloc does when the address space is full; every other
// request is served. Only the process whose short name is
// TAVELIN_FAILING_PROGRAM is affected; the companion viewer, which inherits
// the preload, is not. C library alone: no second libstdc++ comes in.
#include <dlfcn.h>
#include <link.h>
#include <termios.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// glibc's own allocator, which the shim's malloc passes requests on to.
extern "C" void* __libc_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)

namespace {

using SetAttributes = int (*)(int, int, const termios*);

bool armed = false;
bool failed = false;
// Found at the first call: a function-local static would bring in the C++
// runtime's guards.
SetAttributes real_tcsetattr = nullptr;
std::uintptr_t program_start = 0;  // the main program's mapped code and data
std::uintptr_t program_end = 0;

bool is_failing_program() {
  const char* wanted = std::getenv("TAVELIN_FAILING_PROGRAM");
  return wanted != nullptr && std::strcmp(wanted, program_invocation_short_name) == 0;
}

// The first object listed is the main program.
int note_program(dl_phdr_info* info, std::size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (program_start == 0 || start < program_start) program_start = start;
    if (start + segment.p_memsz > program_end) program_end = start + segment.p_memsz;
  }
  return 1;
}

bool from_the_program(const void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  return at >= program_start && at < program_end;
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* modes) {
  if (real_tcsetattr == nullptr) {
    real_tcsetattr = reinterpret_cast<SetAttributes>(::dlsym(RTLD_NEXT, "tcsetattr"));
  }
  if ((modes->c_lflag & ICANON) == 0 && !armed && is_failing_program()) {
    ::dl_iterate_phdr(note_program, nullptr);
    armed = true;
  }
  return real_tcsetattr(fd, when, modes);
}

extern "C" void* malloc(std::size_t size) {
  if (armed && !failed && from_the_program(__builtin_return_address(0))) {
    failed = true;
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
