// Keys as a terminal sends them: the many a screen must ignore, and keys
// whose bytes come in two writes.
#include "typed_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tavelin_session.h"
#include "terminal/keys.h"

namespace tavelin::e2e {
namespace {

struct TypedKey {
  const char* name;
  std::string bytes;
};

// Keys no screen acts on, in the forms terminals send them. Pasted text
// holds no key that a screen acts on.
const std::vector<TypedKey>& inert_keys() {
  static const std::vector<TypedKey> keys = {
      {"F1", "\x1bOP"},
      {"F2", "\x1bOQ"},
      {"F3", "\x1bOR"},
      {"F4", "\x1bOS"},
      {"F5", "\x1b[15~"},
      {"F6", "\x1b[17~"},
      {"F7", "\x1b[18~"},
      {"F8", "\x1b[19~"},
      {"F9", "\x1b[20~"},
      {"F10", "\x1b[21~"},
      {"F11", "\x1b[23~"},
      {"F12", "\x1b[24~"},
      {"Home", "\x1b[H"},
      {"End", "\x1b[F"},
      {"Home, vt220 form", "\x1b[1~"},
      {"End, vt220 form", "\x1b[4~"},
      {"Page Up", "\x1b[5~"},
      {"Page Down", "\x1b[6~"},
      {"Insert", "\x1b[2~"},
      {"Delete", "\x1b[3~"},
      {"Ctrl+Up", "\x1b[1;5A"},
      {"Ctrl+Down", "\x1b[1;5B"},
      {"Ctrl+Right", "\x1b[1;5C"},
      {"Ctrl+Left", "\x1b[1;5D"},
      {"Shift+Up", "\x1b[1;2A"},
      {"Shift+Down", "\x1b[1;2B"},
      {"Shift+Right", "\x1b[1;2C"},
      {"Shift+Left", "\x1b[1;2D"},
      {"Alt+Up", "\x1b[1;3A"},
      {"Alt+Down", "\x1b[1;3B"},
      {"Alt+Right", "\x1b[1;3C"},
      {"Alt+Left", "\x1b[1;3D"},
      {"Alt+a",
       "\x1b"
       "a"},
      {"Alt+H", "\x1bH"},
      {"Alt+K", "\x1bK"},
      {"Alt+M", "\x1bM"},
      {"Alt+p", "\x1bp"},
      {"mouse press, X10 form", "\x1b[M !!"},
      {"mouse press, SGR form", "\x1b[<0;10;5M"},
      {"mouse release, SGR form", "\x1b[<0;10;5m"},
      {"bracketed paste", "\x1b[200~abc xyz 123\x1b[201~"},
      {"focus in", "\x1b[I"},
      {"focus out", "\x1b[O"},
  };
  return keys;
}

// Each inert key is followed by a Down: once the program has acted on both,
// the screen must be the one a lone Down gives, so the key changed nothing,
// moved nothing and left nothing behind. The menu starts in the middle
// column, where a key misread as Left or Right would show as well.
TEST(InertKeys, ChangeNothingInTheBrandMenu) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(keys::kRight);
  ASSERT_TRUE(tavelin.await_menu({2, 1}));
  int row = 1;
  for (const TypedKey& key : inert_keys()) {
    SCOPED_TRACE(key.name);
    tavelin.type(key.bytes);
    tavelin.type(keys::kDown);
    row = row % 11 + 1;
    ASSERT_TRUE(tavelin.await_menu({2, row}));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_brand_menu(tavelin.screen(), {2, row}, tavelin.started()));
  }
  EXPECT_TRUE(tavelin.running());
}

TEST(InertKeys, ChangeNothingInAModelBrowser) {
  const BrandPlace bmw{1, 4};
  const int listed = models_listed(bmw);
  ASSERT_GE(listed, 2);
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(keys_to_open(bmw));
  ASSERT_TRUE(tavelin.await_browser(bmw, 1));
  int model = 1;
  for (const TypedKey& key : inert_keys()) {
    SCOPED_TRACE(key.name);
    tavelin.type(key.bytes);
    tavelin.type(keys::kDown);
    model = model % listed + 1;
    ASSERT_TRUE(tavelin.await_browser(bmw, model));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_model_browser(tavelin.screen(), bmw, model));
  }
  EXPECT_TRUE(tavelin.running());
}

// An Escape and the next key in one write, as a fast typist or a key-bunching
// link delivers them: the Escape acts, then the key. Each case leaves a
// browser opened from where the highlight stands; Escape brings back the
// menu at its first brand, where the key then moves the highlight.
TEST(EscapeThenAKey, BothActInTurn) {
  const struct {
    const char* name;
    std::string bytes;
    BrandPlace lands_on;
  } cases[] = {
      {"Escape, Down", "\x1b\x1b[B", {1, 2}},
      {"Escape, Right in SS3 form", "\x1b\x1bOC", {2, 1}},
      {"Escape, Up (wraps)", "\x1b\x1b[A", {1, 11}},
  };
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  BrandPlace highlight{1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tavelin.type(keys::kEnter);
    ASSERT_TRUE(tavelin.await_browser(highlight, 1));
    tavelin.type(c.bytes);
    ASSERT_TRUE(tavelin.await_menu(c.lands_on));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_brand_menu(tavelin.screen(), c.lands_on, tavelin.started()));
    highlight = c.lands_on;
  }
  // Alt with a letter is one key, which the menu ignores: no Escape in it.
  tavelin.type("\x1bx");
  ASSERT_TRUE(tavelin.await_idle());
  EXPECT_TRUE(shows_brand_menu(tavelin.screen(), highlight, tavelin.started()));
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

// A string the terminal sends (a reply, a report) whose body comes long after
// its introducer, as over a slow link: none of it is a key. The bodies hold
// P and M, which read as keys would move the highlight (the scan codes of
// Down and Right).
TEST(SlowReplies, AStringWhoseBodyComesLateMovesNothing) {
  const struct {
    const char* name;
    std::string introducer;
    std::string rest;
  } replies[] = {
      {"OSC title report", "\x1b]", "lPeugeot, Porsche, Mazda\x1b\\"},
      {"OSC colour report", "\x1b]", "11;rgb:PPPP/MMMM/PPPP\a"},
      {"DCS reply", "\x1bP", "1$rPM\x1b\\"},
      {"APC", "\x1b_", "PMP\x1b\\"},
  };
  // Long after the Escape timeout, well within the time a string may pause.
  constexpr auto kLate = 200ms;
  static_assert(kLate > 4 * KeyDecoder::kEscapeTimeout && kLate < KeyDecoder::kStringSilence / 2);
  TempDir home;
  TavelinSession tavelin(installed_command(home));
  ASSERT_TRUE(tavelin.pass_title());
  BrandPlace highlight{1, 1};
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.name);
    tavelin.type(reply.introducer);
    std::this_thread::sleep_for(kLate);
    tavelin.type(reply.rest);
    tavelin.type(keys::kDown);
    ++highlight.row;
    ASSERT_TRUE(tavelin.await_menu(highlight));
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(shows_brand_menu(tavelin.screen(), highlight, tavelin.started()));
  }
  EXPECT_TRUE(shuts_down_from_the_menu(tavelin));
}

// The bytes of one key in two writes, 5 ms apart: well within the time that
// tells an Escape from the start of a sequence.
struct SplitKey {
  const char* name;
  std::string first;
  std::string second;
  int moves;  // models the highlight moves down
};

// On a loaded machine the second write may go out so late that the program
// rightly reads an Escape: such an attempt proves nothing about the program
// and is made again. The decoder's own timing is proven at the threshold by
// its pure tests. Three times the intended gap, well short of the timeout.
constexpr auto kTooFarApart = 15ms;
static_assert(kTooFarApart < KeyDecoder::kEscapeTimeout);
constexpr int kAttempts = 5;

// Types the two halves; false when they went out too far apart.
bool type_split(TavelinSession& tavelin, const SplitKey& key) {
  const auto first_written = std::chrono::steady_clock::now();
  tavelin.type(key.first);
  std::this_thread::sleep_for(5ms);
  tavelin.type(key.second);
  return std::chrono::steady_clock::now() - first_written < kTooFarApart;
}

// A program of its own, brought to the screen a split key is tried on.
class SplitKeyRun {
 public:
  using Reach = std::function<::testing::AssertionResult(TavelinSession&)>;

  // Starts the program and passes its title; `reach` then leads on.
  ::testing::AssertionResult start(Reach reach) {
    reach_ = std::move(reach);
    tavelin_.reset();  // the old program goes first
    tavelin_ = std::make_unique<TavelinSession>(installed_command(home_));
    if (auto title = tavelin_->pass_title(); !title) return title;
    return reach_(*tavelin_);
  }

  // The program has gone on to the screen that `reach` leads to from the
  // brand menu's start; a fresh program is brought there from now on.
  void now_at(Reach reach) { reach_ = std::move(reach); }

  // Types the key's halves until they go out close enough together, each
  // attempt after the first on a program started afresh.
  ::testing::AssertionResult type_split_key(const SplitKey& key) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      if (type_split(*tavelin_, key)) return ::testing::AssertionSuccess();
      if (auto again = start(reach_); !again) return again;
    }
    return ::testing::AssertionFailure() << kAttempts << " times the halves went out "
                                         << kTooFarApart.count() << " ms or more apart";
  }

  TavelinSession& tavelin() { return *tavelin_; }

 private:
  TempDir home_;
  std::unique_ptr<TavelinSession> tavelin_;
  Reach reach_;
};

TEST(SplitKeys, ReadAsTheKeysTheyAre) {
  const BrandPlace bmw{1, 4};
  const int listed = models_listed(bmw);
  ASSERT_GE(listed, 3);
  const SplitKey cases[] = {
      {"Down, cut after ESC", "\x1b", "[B", 1},
      {"Down, cut after ESC [", "\x1b[", "B", 1},
      {"Up, SS3 form cut after ESC O", "\x1bO", "A", -1},
      {"Ctrl+Down, cut after ESC", "\x1b", "[1;5B", 0},
      {"F5, cut inside its number", "\x1b[1", "5~", 0},
  };
  int model = 1;
  // BMW's browser with the current model highlighted.
  const auto browser_at_model = [&](TavelinSession& tavelin) {
    tavelin.type(keys_to_open(bmw) + keys::repeated(keys::kDown, model - 1));
    return tavelin.await_browser(bmw, model);
  };
  SplitKeyRun run;
  ASSERT_TRUE(run.start(browser_at_model));
  for (const SplitKey& key : cases) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(run.type_split_key(key));
    run.tavelin().type(keys::kDown);  // shows that no Escape left the browser
    model = (model - 1 + key.moves + 1 + listed) % listed + 1;
    ASSERT_TRUE(run.tavelin().await_browser(bmw, model));
    ASSERT_TRUE(run.tavelin().await_idle());
    ASSERT_TRUE(shows_model_browser(run.tavelin().screen(), bmw, model));
  }

  // An Escape on its own is an Escape: back to the menu, and out of it.
  run.tavelin().type(keys::kEscape);
  ASSERT_TRUE(run.tavelin().await_menu({1, 1}));
  run.now_at([](TavelinSession&) { return ::testing::AssertionSuccess(); });  // the menu's start
  ASSERT_TRUE(run.type_split_key({"Down in the menu, cut after ESC", "\x1b", "[B", 1}));
  ASSERT_TRUE(run.tavelin().await_menu({1, 2}));
  EXPECT_TRUE(shuts_down_from_the_menu(run.tavelin()));
}

}  // namespace
}  // namespace tavelin::e2e
