// Bytes written to the terminal for single actions, beside their lower bound.
#pragma once

#include "table.h"

namespace tavelin::bench {

// Runs one in-process session through the actions of the table and measures
// what the presenter writes for each.
Table byte_figures();

}  // namespace tavelin::bench
