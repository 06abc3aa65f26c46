// A shim the bench preloads (LD_PRELOAD) into the real program to time its
// start-up without the companion run: with TAVELIN_SKIP_COMPANION set,
// posix_spawn of a file named tav2.dat fails as a missing file would, so no
// process is started or waited for, and the program goes on as it does when
// its companion cannot run. Every other posix_spawn, and every one without
// the variable, goes to the C library's own: the bench preloads the shim in
// the runs it compares with, so that both pay for loading it.
#include <dlfcn.h>
#include <spawn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using SpawnFunction = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                              const posix_spawnattr_t*, char* const[], char* const[]);

bool is_companion(const char* path) {
  const char* name = std::strrchr(path, '/');
  return std::strcmp(name == nullptr ? path : name + 1, "tav2.dat") == 0;
}

}  // namespace

extern "C" int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[],
                           char* const envp[]) {
  if (std::getenv("TAVELIN_SKIP_COMPANION") != nullptr && is_companion(path)) return ENOENT;
  // Looked up at each call: a guarded static would need libstdc++, which the
  // shim must not bring into the program or the companion.
  const auto real = reinterpret_cast<SpawnFunction>(dlsym(RTLD_NEXT, "posix_spawn"));
  return real(pid, path, actions, attributes, argv, envp);
}
