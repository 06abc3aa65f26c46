// What a start under tight process limits needs before anything else: a
// stack deep enough for the terminal database's look-up, and memory kept in
// reserve so that running out of it can still be said, with the terminal
// handed back. For a program's main, first thing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavelin {

// The stack a program on the terminal needs. Reading a terminfo entry
// (libtinfo's own buffers) takes the most: the program and its viewer start
// from 124 kB on with an empty environment, measured under
// `prlimit --stack`, and crash below that; this allows for a large
// environment and a terminfo library that takes more.
inline constexpr std::size_t kStackNeeded = std::size_t{256} * 1024;

// Below this much stack even the messages' machinery (gettext and iconv,
// which read the catalogue and convert its text) may crash: the line that
// refuses goes out in English, as it is. Those take some 20 kB, measured.
inline constexpr std::size_t kStackForMessages = std::size_t{64} * 1024;

struct StackRefusal {
  std::string line;
  bool plain;  // in English, to be written as it is (say_plainly)
};

// Raises the stack's soft limit to kStackNeeded where it is lower and the
// hard limit allows (the programs it starts inherit it). Where the hard
// limit does not: the line that says so, in the user's language where the
// stack is enough for that.
std::optional<StackRefusal> stack_refusal();

// Sets memory aside and makes running out of memory throw std::bad_alloc
// only once that reserve is given back, so that whoever catches it has the
// memory to say so and to hand the terminal back. False when not even the
// reserve can be had.
bool take_memory_reserve();

// The line that says memory ran out, in the user's language where the
// messages can still be read, in English otherwise.
std::string out_of_memory_line();

// "<program>: <line>" on standard error as it is, with nothing allocated:
// for when there is no memory or stack to speak of.
void say_plainly(const char* program, const char* line);
// The same, saying that memory ran out.
void say_out_of_memory_plainly(const char* program);

}  // namespace tavelin
