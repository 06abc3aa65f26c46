#include "tty/child_program.h"

#include <spawn.h>
#include <unistd.h>

namespace tavelin {
namespace {

// The words as exec takes them; they point into `argv`, which must outlive them.
std::vector<char*> exec_words(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  words.reserve(argv.size() + 1);
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  return words;
}

}  // namespace

pid_t start_child_program(const std::string& path, const std::vector<std::string>& argv,
                          const sigset_t& handled) {
  const std::vector<char*> words = exec_words(argv);
  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) return -1;
  ::posix_spawnattr_setsigdefault(&attributes, &handled);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  // posix_spawn reports a failed exec as its result; the child it made ends
  // at once without a word, so nothing lands on the screen.
  const int failed =
      ::posix_spawn(&child, path.c_str(), nullptr, &attributes, words.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  return failed != 0 ? -1 : child;
}

}  // namespace tavelin
