// An in-process run of the whole program: start-up, the first screen and the
// screens in turn, on the global console, with the bench's devices and a
// platform whose companion runs do nothing.
#pragma once

#include "bench_devices.h"

namespace tavelin::bench {

// Runs the program until `source` has no more actions (or the program ends
// by itself), telling `observer` about each action as it finishes.
// `caps`: the terminal the presenter draws for.
void run_session(ActionSource& source, ActionObserver& observer,
                 Capabilities caps = xterm_capabilities());

}  // namespace tavelin::bench
