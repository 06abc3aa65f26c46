#include "typing_figures.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "first_screen.h"
#include "key_answers.h"
#include "pty_program.h"
#include "run_directory.h"
#include "screen/kit.h"
#include "stats.h"
#include "terminal/palette.h"
#include "typed_keys.h"
#include "vterm_screen.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMenuClock = "Saat:";
constexpr std::string_view kBrowserTitle = "Marka Otomobillerin Modelleri";
const std::string_view kBannerEnd = kBanner.back();
constexpr auto kScreenLimit = 5s;
// Output that pauses this long is over: longer than the lone-Escape timeout.
constexpr auto kQuiet = 100ms;
// Not a whole number of rounds of the menu's 11 rows or a browser's 25, so
// the burst ends on another entry, and its bytes are the picture it leads to.
constexpr int kBurstKeys = 1010;
static_assert(kBurstKeys % kBrandRows != 0 && kBurstKeys % 25 != 0);
// The way from the menu's first brand to a brand of 25 models (BMW).
constexpr int kDownsToFullBrand = 3;

void await(PtyProgram& program, std::initializer_list<std::string_view> texts, const char* screen) {
  if (!program.await_drawn(texts, kScreenLimit)) {
    throw std::runtime_error(std::string("the real program did not show ") + screen);
  }
}

// The real program on the brand menu, its companion run over at once.
void await_menu(PtyProgram& program) {
  await(program, {kMenuClock, kBannerEnd}, "the brand menu");
  program.read_until_quiet(kQuiet, kScreenLimit);
}

void open_full_brand(PtyProgram& program) {
  program.type(keys::repeated(keys::kDown, kDownsToFullBrand) + std::string(keys::kEnter));
  await(program, {kBrowserTitle}, "a browser");
  program.read_until_quiet(kQuiet, kScreenLimit);
}

struct Burst {
  std::size_t bytes = 0;
  double quiet_after_ms = 0;  // from the write to the last byte drawn
};

// In the menu typed just after its clock has ticked, so that no tick falls
// in the burst's output.
Burst type_burst(PtyProgram& program, bool after_a_tick = true) {
  if (after_a_tick && !program.await_output(2s))
    throw std::runtime_error("the menu's clock did not tick");
  const auto typed = PtyProgram::Clock::now();
  program.type(keys::repeated(keys::kDown, kBurstKeys));
  const PtyProgram::Quiet quiet = program.read_until_quiet(kQuiet, 30s);
  if (!quiet.last_drawn) throw std::runtime_error("the burst drew nothing");
  return {quiet.bytes,
          std::chrono::duration<double, std::milli>(*quiet.last_drawn - typed).count()};
}

// The highlight's row, read from what the terminal shows: the one entry of
// `rows` from `top` whose cell at `column` is on red; 0 if there is no
// single one.
int highlighted(PtyProgram& program, int column, int top, int rows) {
  testing::VtermScreen terminal(kColumns, kRows);
  terminal.feed(program.pty().drawn());
  int found = 0;
  for (int row = 1; row <= rows; ++row) {
    if (terminal.cell({column, top + row - 1}).background != 4) continue;
    if (found != 0) return 0;
    found = row;
  }
  return found;
}

// The entry `downs` Downs lead to from the first of `rows`.
int after_downs(int downs, int rows) {
  return downs % rows + 1;
}

// Checks that the burst left the highlight where its keys lead.
void check_landing(PtyProgram& program, const char* where, int column, int top, int rows) {
  const int expected = after_downs(kBurstKeys, rows);
  const int shown = highlighted(program, column, top, rows);
  if (shown != expected) {
    throw std::runtime_error(std::string("the burst in the ") + where + " ended on entry " +
                             std::to_string(shown) + ", not " + std::to_string(expected));
  }
}

std::vector<std::string> burst_row(const std::string& where, const Burst& burst,
                                   std::size_t whole_picture) {
  return {where, std::to_string(burst.bytes),
          fixed(static_cast<double>(burst.bytes) / static_cast<double>(whole_picture), 2),
          fixed(burst.quiet_after_ms, 1)};
}

}  // namespace

Table burst_figures(const ProgramFiles& files) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  PtyProgram program(files.program, directory.path());
  await_menu(program);
  // The first picture: every cell drawn on a terminal whose picture is unknown.
  const std::size_t whole_picture = program.drawn_in_all();
  const Burst in_menu = type_burst(program);
  // Brand column 1 starts at screen column 10, row 5; the browser lists model k on row k.
  check_landing(program, "brand menu", 10, 5, kBrandRows);
  // Back to the first brand, then the way to a brand of 25 models.
  program.type(keys::repeated(keys::kUp, after_downs(kBurstKeys, kBrandRows) - 1));
  program.read_until_quiet(kQuiet, kScreenLimit);
  open_full_brand(program);
  const Burst in_browser = type_burst(program, false);
  check_landing(program, "browser", 5, 1, 25);

  Table table("A burst of " + std::to_string(kBurstKeys) +
                  " Downs typed in one write (the real program in an 80x25 pseudo-terminal)",
              {"where", "bytes written", "whole pictures", "ms until output is quiet"});
  table.add(burst_row("brand menu", in_menu, whole_picture));
  table.add(burst_row("25-model browser (BMW)", in_browser, whole_picture));
  table.note("a whole picture: the brand menu's first screen, " + std::to_string(whole_picture) +
             " bytes; goal: at most 2");
  table.note("each burst ends " + std::to_string(kBurstKeys % kBrandRows) +
             " entries on in the menu, " + std::to_string(kBurstKeys % 25) +
             " models on in the browser, where the terminal's highlight is checked to be");
  table.note("quiet: the time from the write to the last byte drawn before " +
             std::to_string(kQuiet.count()) + " ms without output");
  return table;
}

namespace {

// What a key of the cold-path run does.
enum ColdKind { kMenuMove, kColumnChange, kBrowserMove, kOpenBrand, kLeaveBrowser, kColdKinds };

constexpr std::array<const char*, kColdKinds> kColdKindNames = {
    "Up/Down in the brand menu", "column change (Left/Right)", "Up/Down in a browser",
    "Enter: open a brand", "Escape: back to the menu (with its 25 ms wait)"};

struct TimedKey {
  std::string_view bytes;
  ColdKind kind;
};

constexpr int kMovesPerScreen = 16;

// Keys that each change the picture, so each read is answered by one write:
// Up and Down wrap around, the column changes go between columns 1 and 2,
// and Enter opens only a brand with at least two models.
class ColdKeys {
 public:
  explicit ColdKeys(unsigned seed) : random_(seed) {}

  std::vector<TimedKey> make(std::size_t count) {
    std::vector<TimedKey> keys;
    while (keys.size() < count) {
      menu_round(keys);
      browser_round(keys);
    }
    return keys;
  }

 private:
  void menu_round(std::vector<TimedKey>& keys) {
    column_ = 1;  // a menu entered from a browser starts on the first brand
    row_ = 1;
    for (int move = 1; move <= kMovesPerScreen; ++move) {
      if (move % 4 == 0) {
        keys.push_back({column_ == 1 ? keys::kRight : keys::kLeft, kColumnChange});
        column_ = 3 - column_;
      } else {
        up_or_down(keys, kMenuMove);
      }
    }
    while (listed_count(column_, row_) < 2) up_or_down(keys, kMenuMove);
    keys.push_back({keys::kEnter, kOpenBrand});
  }

  void browser_round(std::vector<TimedKey>& keys) {
    for (int move = 1; move <= kMovesPerScreen; ++move) up_or_down(keys, kBrowserMove);
    keys.push_back({keys::kEscape, kLeaveBrowser});
  }

  void up_or_down(std::vector<TimedKey>& keys, ColdKind kind) {
    const bool down = random_() % 2 == 0;
    keys.push_back({down ? keys::kDown : keys::kUp, kind});
    row_ = (row_ - 1 + (down ? 1 : kBrandRows - 1)) % kBrandRows + 1;
  }

  std::minstd_rand random_;
  int column_ = 1;
  int row_ = 1;
};

// The writes that answered the bytes of one read, from the shim's log: how
// many bytes were read and written, and in µs after the first of them was
// read, when the first write started and the last ended; when it ended on
// the monotonic clock.
struct Span {
  std::size_t bytes = 0;
  double starts_us = 0;
  double ends_us = 0;
  std::int64_t ends_at_ns = 0;
  std::size_t written = 0;
};

std::vector<Span> read_spans(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<Span> spans;
  std::size_t bytes = 0;
  long long starts = 0;
  long long ends = 0;
  long long ends_at = 0;
  std::size_t written = 0;
  while (in >> bytes >> starts >> ends >> ends_at >> written) {
    // A further write of the same answer moves its end.
    if (bytes == 0 && !spans.empty()) {
      spans.back().ends_us = static_cast<double>(ends) / 1000.0;
      spans.back().ends_at_ns = ends_at;
      spans.back().written += written;
      continue;
    }
    spans.push_back({bytes, static_cast<double>(starts) / 1000.0,
                     static_cast<double>(ends) / 1000.0, ends_at, written});
  }
  return spans;
}

// One key's times, in µs: from the program's read to its write starting and
// to its last write ending, and from the key typed to that end.
struct KeyTime {
  double to_write_start = -1;  // negative: not timed on its own
  double to_write_end = -1;
  double round_trip = -1;
  std::size_t written = 0;  // the bytes of its answer
};

struct KeyTimes {
  std::vector<KeyTime> keys;  // per typed key
  std::size_t together = 0;   // keys read together with another, so not timed
};

// Gives each span to the keys whose bytes it answered, in typing order. A
// span that answered more than one key (they were read together, or the
// first changed nothing the terminal had to be sent) times none of them.
KeyTimes match(const std::vector<TimedKey>& keys, const std::vector<std::int64_t>& typed_ns,
               const std::vector<Span>& spans) {
  KeyTimes times;
  times.keys.assign(keys.size(), KeyTime{});
  std::size_t key = 0;
  for (const Span& span : spans) {
    const std::size_t first = key;
    std::size_t bytes = 0;
    while (bytes < span.bytes && key < keys.size()) bytes += keys[key++].bytes.size();
    if (bytes != span.bytes) throw std::runtime_error("the shim's spans do not follow the keys");
    if (key - first == 1) {
      times.keys[first] = {span.starts_us, span.ends_us,
                           static_cast<double>(span.ends_at_ns - typed_ns[first]) / 1000.0,
                           span.written};
    } else {
      times.together += key - first;
    }
  }
  if (key != keys.size()) {
    throw std::runtime_error(std::to_string(keys.size() - key) + " of " +
                             std::to_string(keys.size()) + " keys were answered by no write");
  }
  return times;
}

// A program started under `shim` on its first screen, typed keys one at a
// time: each after what came before it has been read.
class TimedProgram {
 public:
  TimedProgram(const ProgramFiles& files, const std::filesystem::path& program,
               std::vector<std::string> args, std::vector<std::string> environment,
               const std::filesystem::path& shim,
               const std::function<void(PtyProgram&)>& await_first_screen)
      : directory_(files.companions, RunDirectory::Viewer::instant),
        log_(directory_.path() / "tty-times.log"),
        name_(program.filename().string()),
        running_(program, directory_.path(), with_shim(std::move(environment), shim),
                 std::move(args)) {
    await_first_screen(running_);
    // The first picture answered no key; the spans from here on are the keys'.
    before_ = read_spans(log_).size();
  }

  void type(const TimedKey& key) {
    running_.read_until_quiet(0ms, 1s);
    typed_ns_.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            PtyProgram::Clock::now().time_since_epoch())
                            .count());
    running_.type(key.bytes);
    if (key.kind == kLeaveBrowser) await(running_, {kMenuClock}, "the brand menu again");
  }

  // The times of `keys`, the keys typed so far, once their answers are in.
  KeyTimes times(const std::vector<TimedKey>& keys) {
    running_.read_until_quiet(kQuiet, kScreenLimit);
    std::vector<Span> spans = read_spans(log_);
    spans.erase(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(before_));
    try {
      return match(keys, typed_ns_, spans);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(name_ + ": " + e.what());
    }
  }

 private:
  std::vector<std::string> with_shim(std::vector<std::string> environment,
                                     const std::filesystem::path& shim) const {
    environment.insert(environment.end(),
                       {"LD_PRELOAD=" + shim.string(), "TAVELIN_TTY_TIMES=" + log_.string(),
                        "TAVELIN_TIMED_PROGRAM=" + name_});
    return environment;
  }

  RunDirectory directory_;
  std::filesystem::path log_;
  std::string name_;
  PtyProgram running_;
  std::size_t before_ = 0;
  std::vector<std::int64_t> typed_ns_;  // on the monotonic clock, in nanoseconds
};

// Types the keys into every program in turn, `block` keys at a time, each
// key after a pause of 0.5 to 2 ms: a slower or faster stretch of the
// machine falls on all of them alike, while each program answers a block's
// keys as it would answer them alone. The times of each.
std::vector<KeyTimes> time_keys_in_turns(std::vector<std::unique_ptr<TimedProgram>>& programs,
                                         const std::vector<TimedKey>& keys, unsigned seed,
                                         std::size_t block) {
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> pause_us(500, 2000);
  for (std::size_t first = 0; first < keys.size(); first += block) {
    const std::size_t end = std::min(keys.size(), first + block);
    for (const auto& program : programs) {
      for (std::size_t key = first; key < end; ++key) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
        program->type(keys[key]);
      }
    }
  }
  std::vector<KeyTimes> times;
  times.reserve(programs.size());
  for (const auto& program : programs) times.push_back(program->times(keys));
  return times;
}

std::vector<std::string> span_row(const std::string& what, const std::vector<double>& us) {
  return {what, std::to_string(us.size()), fixed(median(us), 1), fixed(percentile(us, 99), 1),
          fixed(percentile(us, 100), 1)};
}

}  // namespace

Table cold_path_figures(const ProgramFiles& files, const std::filesystem::path& shim,
                        std::size_t keys) {
  constexpr unsigned kSeed = 1998;
  const std::vector<TimedKey> typed = ColdKeys(kSeed).make(keys);
  std::vector<std::unique_ptr<TimedProgram>> program;
  program.push_back(std::make_unique<TimedProgram>(files, files.program, std::vector<std::string>{},
                                                   std::vector<std::string>{}, shim, await_menu));
  const KeyTimes times = time_keys_in_turns(program, typed, kSeed, typed.size()).front();

  std::array<std::vector<double>, kColdKinds> by_kind;
  std::vector<double> moves;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const double us = times.keys[i].to_write_start;
    if (us < 0) continue;
    by_kind[typed[i].kind].push_back(us);
    if (typed[i].kind != kOpenBrand && typed[i].kind != kLeaveBrowser) moves.push_back(us);
  }
  Table table(
      "Cold path per key: from the program's read() returning to its write() starting (the real "
      "program in a pseudo-terminal, 0.5 to 2 ms between keys)",
      {"keys", "count", "median µs", "99th percentile µs", "max µs"});
  table.add(span_row("all arrow keys", moves));
  for (std::size_t kind = 0; kind < kColdKinds; ++kind) {
    table.add(span_row(kColdKindNames[kind], by_kind[kind]));
  }
  table.note(
      "timed by a preloaded shim (bench/tty_times_shim.cpp) around the program's read() and "
      "write() on the terminal; goal for the arrow keys: 99th percentile at most 50 µs");
  table.note(std::to_string(times.together) + " of " + std::to_string(typed.size()) +
             " keys not timed: read together with the next key, whose bytes came before "
             "the pseudo-terminal had woken the program for the first");
  return table;
}

namespace {

// Up and Down at random in the brand menu's first column.
std::vector<TimedKey> menu_moves(std::size_t count, unsigned seed) {
  std::minstd_rand random(seed);
  std::vector<TimedKey> keys;
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back({random() % 2 == 0 ? keys::kDown : keys::kUp, kMenuMove});
  }
  return keys;
}

// One program of the table, and how it is started on a part of the keys.
struct Contender {
  std::string name;
  std::function<std::unique_ptr<TimedProgram>()> start;
  KeyTimes times;
  std::size_t floor_of = 0;  // for TAVELIN: its floor's place in the table; 0: none
};

std::vector<double> timed(const KeyTimes& times, double KeyTime::*which) {
  std::vector<double> us;
  for (const KeyTime& key : times.keys) {
    if (key.*which >= 0) us.push_back(key.*which);
  }
  return us;
}

std::string ratio_text(double value, double peer) {
  return peer > 0 ? fixed(value / peer, 2) : "-";
}

// Keys timed in both runs whose answers were as long in each; the count of
// keys timed in both.
std::pair<std::size_t, std::size_t> same_lengths(const KeyTimes& a, const KeyTimes& b) {
  std::size_t same = 0;
  std::size_t both = 0;
  for (std::size_t i = 0; i < a.keys.size() && i < b.keys.size(); ++i) {
    if (a.keys[i].round_trip < 0 || b.keys[i].round_trip < 0) continue;
    ++both;
    if (a.keys[i].written == b.keys[i].written) ++same;
  }
  return {same, both};
}

std::vector<std::string_view> bytes_of(const std::vector<TimedKey>& keys) {
  std::vector<std::string_view> bytes;
  bytes.reserve(keys.size());
  for (const TimedKey& key : keys) bytes.push_back(key.bytes);
  return bytes;
}

// The keys each program of the table is typed in a row before the next
// program's turn: 16 turns each in the 4,000 keys.
constexpr std::size_t kBlock = 250;

// The environment of every program of the table: the colour mode is the
// command line's alone, whatever the bench's own environment says.
const std::vector<std::string> kColourNeutral = {"COLORTERM", kColoursVariable};

}  // namespace

Table menu_keys_beside_peer_figures(const ProgramFiles& files, const std::filesystem::path& shim,
                                    std::size_t keys) {
  constexpr unsigned kSeed = 2024;
  const std::vector<TimedKey> typed = menu_moves(keys, kSeed);
  Table table(
      "Up/Down in the brand menu beside the ncurses peer and the floor (the real programs in a "
      "pseudo-terminal, xterm-256color, 0.5 to 2 ms between keys)",
      {"program", "keys timed", "read→write start median µs", "p99", "read→write end median µs",
       "p99", "typed→write end median µs", "p99", "ratios to the peer (end, p99 end, trip)",
       "trip ratios to the floor (median, p99)"});
  if (!files.ncurses_peer) return table;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tavelin-menu-" + std::to_string(::getpid()));
  std::filesystem::create_directory(scratch);
  const std::filesystem::path pictures = scratch / "pictures";
  write_pictures(menu_pictures(), pictures);
  const auto await_peer = [&](PtyProgram& peer) {
    if (!peer.await_cells(first_screen(), kScreenLimit)) {
      throw std::runtime_error("the ncurses peer did not show the brand menu");
    }
    peer.read_until_quiet(kQuiet, kScreenLimit);
  };
  const auto starts = [&](const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::function<void(PtyProgram&)>& await_first_screen) {
    return [&, program, args, await_first_screen] {
      return std::make_unique<TimedProgram>(files, program, args, kColourNeutral, shim,
                                            await_first_screen);
    };
  };
  // The floor answers as TAVELIN does from its first screen.
  const auto floor = [&](bool pc_colours, const std::string& args) {
    const std::filesystem::path answers =
        scratch / ("answers-" + std::to_string(pc_colours) + args);
    write_key_answers(key_answers(bytes_of(typed), pc_colours), bytes_of(typed), answers);
    std::vector<std::string> command = {answers.string()};
    if (!args.empty()) command.push_back(args);
    return starts(TAVELIN_KEY_FLOOR, command, await_menu);
  };
  std::vector<Contender> runs = {
      {"tavelin, 256 colours (default)", starts(files.program, {}, await_menu), {}, 2},
      {"tavelin, the terminal's 16 (--colours=terminal)",
       starts(files.program, {"--colours=terminal"}, await_menu),
       {},
       3},
      {"floor: TAVELIN's bytes in 256, blocking read, no output processing", floor(true, ""), {}},
      {"floor: TAVELIN's bytes in 16, the same", floor(false, ""), {}},
      {"floor in 256 waiting as TAVELIN: poll on the terminal and a pipe, its raw mode",
       floor(true, "--as-tavelin"),
       {}},
      {"ncurses peer (--menu-keys), 16 colours",
       starts(*files.ncurses_peer, {pictures.string(), "--menu-keys"}, await_peer),
       {}},
  };
  std::vector<std::unique_ptr<TimedProgram>> programs;
  programs.reserve(runs.size());
  for (const Contender& run : runs) programs.push_back(run.start());
  const std::vector<KeyTimes> times = time_keys_in_turns(programs, typed, kSeed, kBlock);
  programs.clear();
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i].times = times[i];
  std::filesystem::remove_all(scratch);
  const std::vector<double> peer_end = timed(runs.back().times, &KeyTime::to_write_end);
  const std::vector<double> peer_trip = timed(runs.back().times, &KeyTime::round_trip);
  for (const Contender& run : runs) {
    const std::vector<double> start = timed(run.times, &KeyTime::to_write_start);
    const std::vector<double> end = timed(run.times, &KeyTime::to_write_end);
    const std::vector<double> trip = timed(run.times, &KeyTime::round_trip);
    std::string to_floor = "-";
    if (run.floor_of != 0) {
      const std::vector<double> floor_trip = timed(runs[run.floor_of].times, &KeyTime::round_trip);
      to_floor = ratio_text(median(trip), median(floor_trip)) + ", " +
                 ratio_text(percentile(trip, 99), percentile(floor_trip, 99));
    }
    table.add({run.name, std::to_string(start.size()), fixed(median(start), 1),
               fixed(percentile(start, 99), 1), fixed(median(end), 1),
               fixed(percentile(end, 99), 1), fixed(median(trip), 1),
               fixed(percentile(trip, 99), 1),
               ratio_text(median(end), median(peer_end)) + ", " +
                   ratio_text(percentile(end, 99), percentile(peer_end, 99)) + ", " +
                   ratio_text(median(trip), median(peer_trip)),
               to_floor});
  }
  table.note(
      "the peer goes through TAVELIN's own menu pictures (each entry highlighted in turn) and "
      "draws the rows that change, one refresh; it reads a key's bytes one by one and writes its "
      "reply in pieces, so the span runs from the first read to the end of the last write before "
      "the next read; typed→write end: from the bench's write of the key to that end");
  table.note(
      "the floor (bench/key_floor.cpp) does no screen work: for each key it writes, in one "
      "write, the bytes TAVELIN's screens and presenter send for it (worked out in-process "
      "beforehand with the same entry and colours, read from a file before the first key)");
  for (const std::size_t tavelin_run : {std::size_t{0}, std::size_t{1}}) {
    const Contender& run = runs[tavelin_run];
    const auto [same, both] = same_lengths(run.times, runs[run.floor_of].times);
    table.note(run.name + " and its floor wrote answers of the same length for " +
               std::to_string(same) + " of the " + std::to_string(both) +
               " keys timed in both (a clock tick between keys changes TAVELIN's next colour "
               "change)");
  }
  table.note("each program typed the same keys, " + std::to_string(kBlock) +
             " at a time in turns, all running throughout; goals: the work per key "
             "(read→write end) at most 0.5 of the peer's, median and p99; the round trip at most "
             "0.6");
  return table;
}

}  // namespace tavelin::bench
