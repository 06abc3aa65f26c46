// The key operations of the console: kbhit's answer, and the break key that
// ends the program through it.
#include "screen/conio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <vector>

#include "screen/ending.h"
#include "scripted_devices.h"

namespace tavelin {
namespace {

using testing::ScriptedDevices;

// What one kbhit does: its answer, or the ending it throws.
struct Hit {
  int answer = 0;
  std::optional<Ending> ending;
};

Hit hit() {
  try {
    return {kbhit(), std::nullopt};
  } catch (const Ending& ending) {
    return {0, ending};
  }
}

TEST(Conio, KbhitTellsWaitingKeysAndEndsOnTheBreakKeyAlone) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int answer;
    bool breaks;
  };
  const Case cases[] = {
      {"no key", {}, 0, false},
      {"a letter", {'a'}, 1, false},
      {"Ctrl-C", {3}, 0, true},
      {"Ctrl-C behind another key", {'a', 3}, 1, false},
      // An extended key whose scan code is 3 is no break key.
      {"extended key with scan code 3", {0, 3}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevices dev;
    for (int key : c.keys) dev.keys({key});
    set_devices(&dev);
    const Hit result = hit();
    set_devices(nullptr);
    EXPECT_EQ(result.answer, c.answer);
    ASSERT_EQ(result.ending.has_value(), c.breaks);
    if (c.breaks) {
      EXPECT_EQ(result.ending->signal(), SIGINT);
    }
    // A key test takes nothing off the keyboard, the break key included.
    EXPECT_EQ(dev.keys_read, 0);
  }
}

}  // namespace
}  // namespace tavelin
