// Twenty thousand random keys, never a lone Escape, Ctrl-C or Ctrl-Z: the
// program keeps running, and after every hundred keys it shows exactly the
// screen and highlight that its own screens, run in-process on the same
// keys, lead to.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "screen_model.h"
#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

using Random = std::mt19937;

constexpr Random::result_type kSeed = 1998;  // fixed: a failure can be run again
constexpr int kRounds = 40;                  // each ends back in the brand menu
constexpr int kChunksPerRound = 5;
constexpr int kKeysPerChunk = 100;  // fewer codes than the program's key queue holds
// The storm holds no lone Escape, so the program is done with a chunk as soon
// as it has read it all and gone quiet.
constexpr auto kQuietAfterChunk = 15ms;

std::string one_of(Random& random, const std::vector<std::string>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

char in_range(Random& random, char first, char last) {
  return static_cast<char>(std::uniform_int_distribution<int>(first, last)(random));
}

// A control byte: neither Ctrl-C (3), Ctrl-Z (26) nor Escape (27).
std::string control_byte(Random& random) {
  const std::vector<std::string> bytes = {std::string(1, '\0'),
                                          "\x01",
                                          "\x02",
                                          "\x04",
                                          "\x07",
                                          "\x08",
                                          "\t",
                                          "\n",
                                          "\x0c",
                                          "\x11",
                                          "\x13",
                                          "\x15",
                                          "\x17",
                                          "\x1c",
                                          "\x1d",
                                          "\x1f",
                                          "\x7f"};
  return one_of(random, bytes);
}

struct KeyKind {
  double weight;
  std::function<std::string(Random&)> make;
};

// The keys of the storm, each complete in itself, weighted so that the
// highlight moves a lot and a brand is opened now and then.
const std::vector<KeyKind>& key_kinds() {
  static const std::vector<KeyKind> kinds = {
      {30,
       [](Random& r) {
         return one_of(
             r, {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"});
       }},
      {15,
       [](Random& r) {
         return one_of(r, {"H", "K", "M", "P"});
       }},
      {0.5, [](Random&) { return std::string(keys::kEnter); }},
      {10, [](Random& r) { return std::string(1, in_range(r, 'a', 'z')); }},
      {4, [](Random& r) { return std::string(1, in_range(r, 'A', 'Z')); }},
      {5, [](Random& r) { return std::string(1, in_range(r, '0', '9')); }},
      {5,
       [](Random& r) {
         return one_of(r, {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~",
                           "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"});
       }},
      {5,
       [](Random& r) {
         return one_of(r, {"\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~",
                           "\x1b[2~", "\x1b[3~"});
       }},
      {8,
       [](Random& r) {
         return std::string("\x1b[1;") + in_range(r, '2', '8') + in_range(r, 'A', 'D');
       }},
      {4, [](Random& r) { return std::string("\x1b") + in_range(r, 'a', 'z'); }},
      {4, control_byte},
      {2,
       [](Random& r) {
         return one_of(r, {"ı", "ş", "ğ", "ü", "ö", "ç", "İ", "€"});
       }},
      {2,
       [](Random& r) {
         return one_of(r, {" ", ".", "-", "/", "%", "\\"});
       }},
      {2,
       [](Random& r) {
         return one_of(r, {"\x1b[<0;12;7M", "\x1b[<0;12;7m", "\x1b[M !!", "\x1b[I", "\x1b[O",
                           "\x1b[200~paste 42\x1b[201~"});
       }},
  };
  return kinds;
}

std::string random_keys(Random& random, int count) {
  std::vector<double> weights;
  for (const KeyKind& kind : key_kinds()) weights.push_back(kind.weight);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += key_kinds()[pick(random)].make(random);
  return bytes;
}

// The storm's steps: per round its chunks of keys, then an Escape if a
// browser shows, so that every round ends back in the brand menu.
std::vector<ModelStep> storm_steps() {
  Random random(kSeed);
  std::vector<ModelStep> steps;
  for (int round = 1; round <= kRounds; ++round) {
    for (int chunk = 1; chunk <= kChunksPerRound; ++chunk) {
      steps.push_back({ModelStep::Kind::typed, random_keys(random, kKeysPerChunk)});
    }
    steps.push_back({ModelStep::Kind::leave_browser, {}});
  }
  return steps;
}

::testing::AssertionResult shows(TavelinSession& tavelin, const ModelState& expected) {
  return expected.in_browser
             ? shows_model_browser(tavelin.screen(), expected.place, expected.model)
             : shows_brand_menu(tavelin.screen(), expected.place, tavelin.started());
}

::testing::AssertionResult await_shown(TavelinSession& tavelin, const ModelState& expected) {
  return expected.in_browser ? tavelin.await_browser(expected.place, expected.model)
                             : tavelin.await_menu(expected.place);
}

TEST(KeyStorm, TwentyThousandRandomKeysLeadWhereTheScreensTakeThem) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  const std::vector<ModelStep> steps = storm_steps();
  const ModelRun model = run_screen_model(steps);
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  int browsers_left = 0;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const ModelState& expected = model.after[step];
    SCOPED_TRACE("round " + std::to_string(step / (kChunksPerRound + 1) + 1) + ", step " +
                 std::to_string(step % (kChunksPerRound + 1) + 1) + ": " + describe(expected));
    if (steps[step].kind == ModelStep::Kind::typed) {
      tavelin.type(steps[step].bytes);
    } else if (model.escaped[step]) {
      tavelin.type(keys::kEscape);
      ++browsers_left;
    }
    ASSERT_TRUE(await_shown(tavelin, expected));
    ASSERT_TRUE(tavelin.await_idle(kQuietAfterChunk));
    ASSERT_TRUE(tavelin.running());
    ASSERT_TRUE(shows(tavelin, expected));
  }
  // The seed leads into browsers and out again, and round after round to
  // other brands: the storm goes where it should reach.
  EXPECT_GE(browsers_left, kRounds / 2);
  // The program still works as it should: Escape ends it.
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

}  // namespace
}  // namespace tavelin::e2e
