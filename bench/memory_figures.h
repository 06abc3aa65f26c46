// Memory: the heap and resident size of this process over many in-process
// back-and-forths between the brand menu and a browser.
#pragma once

#include <cstddef>

#include "proc_stats.h"

namespace tavelin::bench {

struct MemoryReading {
  std::size_t heap_bytes = 0;  // in use by malloc (mallinfo2)
  long resident_kb = 0;        // VmRSS
};

struct InProcessMemory {
  std::size_t warm_up_trips = 0;
  std::size_t trips = 0;
  MemoryReading before;  // after the warm-up
  MemoryReading after;   // after `trips` more
};

// Runs the warm-up and then `trips` back-and-forths (Enter, Escape) in one
// in-process session, reading this process's memory before and after.
InProcessMemory in_process_memory(std::size_t trips);

}  // namespace tavelin::bench
