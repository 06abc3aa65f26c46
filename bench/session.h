// An in-process run of the whole program: start-up, the first screen and the
// screens in turn, on the global console, with the bench's devices and a
// platform whose companion runs do nothing.
#pragma once

#include "bench_devices.h"

namespace tavelin::bench {

// Runs the program until `source` has no more actions (or the program ends
// by itself), telling `observer` about each action as it finishes.
void run_session(ActionSource& source, ActionObserver& observer);

}  // namespace tavelin::bench
