// Processing time per key, from its bytes to the end of the flush that
// shows its effect.
#pragma once

#include <cstddef>

#include "table.h"

namespace tavelin::bench {

// Times `keys` keys of the browsing mix in one in-process session, after a
// warm-up that is not counted.
Table key_time_figures(std::size_t keys);

}  // namespace tavelin::bench
