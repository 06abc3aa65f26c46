// The program's own screens run in-process on the console model, fed the
// keys a test types into the real program: what they show after each batch
// of keys is what the real program must show too.
#pragma once

#include <string>
#include <vector>

#include "screen_checks.h"

namespace tavelin::e2e {

// Which screen shows and where its highlight stands: the brand menu with the
// highlight on `place`, or the browser of brand `place` with model `model`.
struct ModelState {
  bool in_browser = false;
  BrandPlace place{1, 1};
  int model = 0;
  friend bool operator==(const ModelState&, const ModelState&) = default;
};

std::string describe(const ModelState& state);

// One step of a session, from the brand menu just past the title screen:
// bytes typed in one write, or an Escape typed on its own if a browser shows
// (the way back to the menu), each followed by what the screens then show.
struct ModelStep {
  enum class Kind { typed, leave_browser };
  Kind kind = Kind::typed;
  std::string bytes;  // for `typed`; none may end inside a key
};

struct ModelRun {
  std::vector<ModelState> after;  // one per step
  std::vector<bool> escaped;      // per step: an Escape was typed
};

// Runs the screens through `steps`, the bytes decoded by the program's key
// decoder in UTF-8.
ModelRun run_screen_model(const std::vector<ModelStep>& steps);

}  // namespace tavelin::e2e
