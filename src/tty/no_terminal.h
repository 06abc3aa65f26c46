// The failure to open a terminal the screens can run on.
#pragma once

#include <stdexcept>

namespace tavelin {

// There is no controlling terminal to run on, or it cannot show the screens;
// what() is a one-line reason.
class NoTerminal : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tavelin
