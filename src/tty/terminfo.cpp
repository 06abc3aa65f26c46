#include "tty/terminfo.h"

#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these names are ours here.
#undef lines
#undef columns
#undef cursor_normal
#undef insert_character

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "messages/messages.h"
#include "terminal/palette.h"
#include "terminal/visible_text.h"

namespace tavelin {
namespace {

// The families whose members share their base entry's behaviour, with the
// entries to use for a member the database lacks (tmux speaks as screen).
struct Family {
  std::string_view prefix;
  std::array<std::string_view, 2> bases;
};
constexpr std::array<Family, 5> kFamilies = {{
    {"xterm", {"xterm", ""}},
    {"screen", {"screen", ""}},
    {"tmux", {"tmux", "screen"}},
    {"rxvt", {"rxvt", ""}},
    {"linux", {"linux", ""}},
}};

// A string capability without its padding ($<5>): the terminals this runs
// on keep up without it.
std::string without_padding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool present(const char* text) {
  // tigetstr answers (char*)-1 for a name that is no string capability.
  return text != nullptr && reinterpret_cast<std::intptr_t>(text) != -1;
}

// A string capability of the entry read, or empty.
std::string string_capability(const char* name) {
  const char* text = tigetstr(name);
  return present(text) ? without_padding(text) : std::string();
}

std::string with_parameter(const char* name, int value) {
  const char* text = tigetstr(name);
  if (!present(text)) return {};
  const char* result = tiparm(text, value);
  return result != nullptr ? without_padding(result) : std::string();
}

std::string with_two_parameters(const char* text, int first, int second) {
  const char* result = tiparm(text, first, second);
  return result != nullptr ? without_padding(result) : std::string();
}

std::string decimal(int n) {
  return std::to_string(n);
}

// Whether `address` gives exactly what the entry's cup gives for a few
// positions (0-based row, column as terminfo counts).
bool reproduces(const CursorAddress& address, const char* cup) {
  constexpr std::array<std::array<int, 2>, 4> kSamples = {{{0, 0}, {10, 20}, {98, 198}, {5, 123}}};
  for (const auto& [row, column] : kSamples) {
    std::string mine;
    address.append(mine, row + 1, column + 1);
    if (mine != with_two_parameters(cup, row, column)) return false;
  }
  return true;
}

// The entry's cursor addressing as a template of two decimal numbers, when it
// is one (every terminal of the ANSI kind is).
std::optional<CursorAddress> cursor_template(const char* cup) {
  const std::string sample = with_two_parameters(cup, 10, 20);
  for (const int origin : {1, 0}) {
    for (const bool row_first : {true, false}) {
      const std::string first = decimal((row_first ? 10 : 20) + origin);
      const std::string second = decimal((row_first ? 20 : 10) + origin);
      for (std::size_t i = sample.find(first); i != std::string::npos;
           i = sample.find(first, i + 1)) {
        const std::size_t j = sample.find(second, i + first.size());
        if (j == std::string::npos) continue;
        CursorAddress address{sample.substr(0, i),
                              sample.substr(i + first.size(), j - i - first.size()),
                              sample.substr(j + second.size()), row_first, origin};
        if (reproduces(address, cup)) return address;
      }
    }
  }
  return std::nullopt;
}

// Removes `part` from the start or the end of `text`.
std::string without(std::string text, const std::string& part) {
  if (part.empty()) return text;
  if (text.starts_with(part)) return text.substr(part.size());
  if (text.ends_with(part)) return text.substr(0, text.size() - part.size());
  return text;
}

// The line-drawing set from acsc (pairs of DEC character, the terminal's).
LineDrawing line_drawing() {
  LineDrawing lines;
  lines.enter = string_capability("smacs");
  lines.leave = string_capability("rmacs");
  lines.enable = string_capability("enacs");
  const std::string acsc = string_capability("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) lines.show_as(acsc[i], acsc[i + 1]);
  return lines;
}

// The entry's ech as a template around one decimal count, when it is one and
// gives what ech gives for every count tried.
std::optional<ColourErase> erase_chars_template() {
  const char* ech = tigetstr("ech");
  if (!present(ech)) return std::nullopt;
  const std::string sample = with_parameter("ech", 37);
  const std::size_t at = sample.find("37");
  if (at == std::string::npos) return std::nullopt;
  ColourErase erase{sample.substr(0, at), sample.substr(at + 2), ""};
  for (const int count : {1, 9, 80, 123}) {
    std::string mine;
    erase.append_chars(mine, count);
    if (mine != with_parameter("ech", count)) return std::nullopt;
  }
  return erase;
}

// The entry's `name` as a template around one decimal number, where it is one
// and gives what the template gives for every number tried; the number sent
// may be one more than the one asked for (%i), which becomes the origin.
NumberSequence number_template(const char* name) {
  const std::string sample = with_parameter(name, 36);
  for (const int origin : {0, 1}) {
    const std::size_t at = sample.find(std::to_string(36 + origin));
    if (at == std::string::npos) continue;
    NumberSequence sequence{sample.substr(0, at), sample.substr(at + 2), origin};
    bool same = !sequence.suffix.empty();
    for (const int n : {1, 9, 80, 123}) {
      std::string mine;
      sequence.append(mine, n);
      same = same && mine == with_parameter(name, n);
    }
    if (same) return sequence;
  }
  return {};
}

// cuf and cud count columns and rows; hpa takes a 0-based column, which the
// presenter's 1-based columns make an origin one less.
RowMoves row_moves() {
  RowMoves moves{number_template("cuf"), number_template("hpa"), string_capability("cr"),
                 string_capability("cud1"), number_template("cud")};
  if (moves.column.usable()) --moves.column.origin;
  return moves;
}

// rep as a character followed by a template around the count of more
// copies (xterm's ESC [ n b sends the whole count less one), where it is one
// for every count tried.
NumberSequence repeat_template() {
  const char* text = tigetstr("rep");
  if (!present(text)) return {};
  constexpr char kProbe = 'x';
  const std::string sample = with_two_parameters(text, kProbe, 37);
  if (sample.size() < 2 || sample[0] != kProbe) return {};
  for (const int origin : {0, 1}) {
    const std::size_t at = sample.find(std::to_string(36 + origin), 1);
    if (at == std::string::npos) continue;
    NumberSequence sequence{sample.substr(1, at - 1), sample.substr(at + 2), origin};
    bool same = !sequence.suffix.empty();
    for (const int more : {1, 9, 80, 123}) {
      std::string mine(1, kProbe);
      sequence.append(mine, more);
      same = same && mine == with_two_parameters(text, kProbe, more + 1);
    }
    if (same) return sequence;
  }
  return {};
}

// Erasing in the current colour, only where the entry says the terminal
// erases so (bce) and has both erases the presenter uses.
ColourErase colour_erase() {
  if (tigetflag("bce") <= 0) return {};
  std::optional<ColourErase> erase = erase_chars_template();
  if (!erase) return {};
  erase->to_line_end = string_capability("el");
  return erase->usable() ? *erase : ColourErase{};
}

ColourSupport colour_support(bool no_colour) {
  const int colours = tigetnum("colors");
  if (no_colour || colours < 8 || !present(tigetstr("setaf")) || !present(tigetstr("setab"))) {
    return ColourSupport::none;
  }
  return colours >= 16 ? ColourSupport::sixteen : ColourSupport::eight;
}

// screen and tmux pass on only what their own entry says, whatever
// COLORTERM the outer terminal left in the environment.
bool multiplexer(std::string_view used) {
  return used.starts_with("screen") || used.starts_with("tmux");
}

bool takes_direct_colour(const ColourWish& wish, std::string_view used) {
  return tigetflag("RGB") > 0 || (present(tigetstr("setrgbf")) && present(tigetstr("setrgbb"))) ||
         (wish.direct_declared && !multiplexer(used));
}

std::string iso_direct(int selector, Rgb rgb) {
  return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(rgb.red) + ";" +
         std::to_string(rgb.green) + ";" + std::to_string(rgb.blue) + "m";
}

// `text` with the first `from[0]`, then the first `from[1]` after it, then
// `from[2]`, replaced by the `to` of the same place; nothing when one is
// missing.
std::optional<std::string> replaced_in_order(std::string text,
                                             const std::array<std::string, 3>& from,
                                             const std::array<std::string, 3>& to) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < from.size(); ++i) {
    at = text.find(from[i], at);
    if (at == std::string::npos) return std::nullopt;
    text.replace(at, from[i].size(), to[i]);
    at += to[i].size();
  }
  return text;
}

int packed(Rgb rgb) {
  return (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
}

// With the RGB flag, setaf and setab take 65536·red + 256·green + blue, but
// ncurses' entries send small values (black among them) as palette numbers:
// the sequence of a sample value whose channels are 1, 2, 3 becomes a
// template, checked against a second sample. Empty when it is none.
std::string packed_direct(const char* name, Rgb rgb) {
  const std::array<std::string, 3> sample_channels = {"1", "2", "3"};
  const std::string sample = with_parameter(name, packed(Rgb{1, 2, 3}));
  const std::string check = with_parameter(name, packed(Rgb{10, 20, 30}));
  if (replaced_in_order(sample, sample_channels, {"10", "20", "30"}) != check) return {};
  return replaced_in_order(
             sample, sample_channels,
             {std::to_string(rgb.red), std::to_string(rgb.green), std::to_string(rgb.blue)})
      .value_or("");
}

// The sequence that sets text (`foreground`) or background to `rgb` exactly.
std::string direct_sequence(bool foreground, Rgb rgb) {
  const char* by_channels = foreground ? "setrgbf" : "setrgbb";
  if (const char* text = tigetstr(by_channels); present(text)) {
    const char* result = tiparm(text, rgb.red, rgb.green, rgb.blue);
    if (result != nullptr) return without_padding(result);
  }
  std::string packed;
  if (tigetflag("RGB") > 0) packed = packed_direct(foreground ? "setaf" : "setab", rgb);
  return packed.empty() ? iso_direct(foreground ? 38 : 48, rgb) : packed;
}

// Whether setaf and setab number the 256-colour set, so that a number of
// 16 or more stands for a fixed entry rather than a packed value.
bool numbers_fixed_entries() {
  return tigetnum("colors") == 256 && tigetflag("RGB") <= 0;
}

// The shortest sequence that sets text (`foreground`) or background to `rgb`
// exactly: a fixed entry of 256 that holds that value where the entry
// numbers them (ESC [ 48;5;16 m for black, not ESC [ 48;2;0;0;0 m), else
// the direct value.
std::string exact_sequence(bool foreground, Rgb rgb) {
  std::string direct = direct_sequence(foreground, rgb);
  const int entry = nearest_fixed_entry(rgb);
  if (!numbers_fixed_entries() || fixed_entry_rgb(entry) != rgb) return direct;
  std::string fixed = with_parameter(foreground ? "setaf" : "setab", entry);
  return !fixed.empty() && fixed.size() < direct.size() ? fixed : direct;
}

// The PC's colours at each ANSI number, exactly or as the nearest fixed
// entries of 256.
void read_pc_colours(Capabilities& caps, ColourSupport colours) {
  for (int ansi = 0; ansi < 16; ++ansi) {
    const Rgb rgb = pc_rgb(pc_colour_of_ansi(ansi));
    const auto i = static_cast<std::size_t>(ansi);
    if (colours == ColourSupport::direct) {
      caps.foreground[i] = exact_sequence(true, rgb);
      if (ansi < 8) caps.background[i] = exact_sequence(false, rgb);
    } else {
      caps.foreground[i] = with_parameter("setaf", nearest_fixed_entry(rgb));
      if (ansi < 8) caps.background[i] = with_parameter("setab", nearest_fixed_entry(rgb));
    }
  }
  caps.colours = colours;
}

void read_colours(Capabilities& caps, const ColourWish& wish, std::string_view used) {
  caps.colours = colour_support(wish.none);
  caps.foreground = {};
  caps.background = {};
  if (caps.colours == ColourSupport::none) return;
  const int texts = caps.colours == ColourSupport::sixteen ? 16 : 8;
  for (int i = 0; i < texts; ++i) caps.foreground[i] = with_parameter("setaf", i);
  for (int i = 0; i < 8; ++i) caps.background[i] = with_parameter("setab", i);
  if (wish.terminal_palette) return;
  if (takes_direct_colour(wish, used)) {
    read_pc_colours(caps, ColourSupport::direct);
  } else if (tigetnum("colors") >= 256) {
    read_pc_colours(caps, ColourSupport::cube);
  }
}

// The smam that goes with a DEC private-mode rmam (ESC [ ? 7 l), when the
// entry has none: autowrap is switched off only where it comes back on.
std::string autowrap_on_for(const std::string& off) {
  if (off.size() > 3 && off.starts_with("\x1b[?") && off.back() == 'l') {
    return off.substr(0, off.size() - 1) + "h";
  }
  return {};
}

void read_margins(Capabilities& caps) {
  caps.autowrap_off = string_capability("rmam");
  caps.autowrap_on = string_capability("smam");
  if (caps.autowrap_on.empty()) caps.autowrap_on = autowrap_on_for(caps.autowrap_off);
  if (caps.autowrap_on.empty()) caps.autowrap_off.clear();
  caps.wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0 && caps.autowrap_off.empty();
  caps.insert_character = string_capability("ich1");
  if (caps.insert_character.empty()) caps.insert_character = with_parameter("ich", 1);
}

// The record of the entry setupterm has just read.
Capabilities read_entry(CursorAddress cursor, const ColourWish& wish, std::string_view used) {
  Capabilities caps;
  caps.cursor = std::move(cursor);
  caps.row_moves = row_moves();
  caps.repeat = repeat_template();
  caps.lines = line_drawing();
  // The presenter keeps track of the line set itself: a reset of attributes
  // should not switch it behind its back.
  caps.attributes_off = without(string_capability("sgr0"), caps.lines.leave);
  caps.bold = string_capability("bold");
  caps.reverse = string_capability("rev");
  if (caps.attributes_off.empty()) caps.bold = caps.reverse = "";  // they could never be undone
  read_colours(caps, wish, used);
  caps.erase_display = string_capability("clear");
  read_margins(caps);
  caps.cursor_normal = string_capability("cnorm");
  caps.colour_erase = colour_erase();
  return caps;
}

// How setupterm answered for a name.
enum class Lookup { found, missing, hardcopy };

Lookup set_up_one(const std::string& name) {
  int error = 0;
  if (setupterm(name.c_str(), -1, &error) == OK) return Lookup::found;
  return error == 1 ? Lookup::hardcopy : Lookup::missing;  // missing, or a generic entry
}

// Reads the first of the candidates the database has into the current
// terminal, giving the name used; a hardcopy entry is an answer of its own.
Lookup set_up(std::string_view term, std::string& used) {
  for (const std::string& name : entry_candidates(term)) {
    const Lookup answer = set_up_one(name);
    if (answer == Lookup::missing) continue;
    used = name;
    return answer;
  }
  return Lookup::missing;
}

// The refusal `message`, a text that names the terminal by its "%s".
std::string refusal(std::string_view term, const char* message) {
  return fill_in(translate(message), {visible_text(term)});
}

// Why the current terminal cannot be used, or nothing (its cursor template
// then in `cursor`).
std::optional<const char*> unfit(std::optional<CursorAddress>& cursor) {
  const char* cup = tigetstr("cup");
  if (!present(cup) || tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    return N_("the terminal \"%s\" cannot place the cursor; run tavelin in a full-screen terminal");
  }
  cursor = cursor_template(cup);
  if (!cursor) {
    return N_(
        "the terminal \"%s\" places the cursor in a way not understood; run tavelin in a "
        "full-screen terminal");
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> entry_candidates(std::string_view term) {
  std::vector<std::string> names = {std::string(term)};
  for (const Family& family : kFamilies) {
    if (!term.starts_with(family.prefix) || term.size() <= family.prefix.size() ||
        term[family.prefix.size()] != '-') {
      continue;
    }
    const bool many_colours = term.find("256color") != std::string_view::npos;
    for (const std::string_view base : family.bases) {
      if (base.empty()) continue;
      for (std::string name : {std::string(base) + "-256color", std::string(base)}) {
        const bool wanted = many_colours || !name.ends_with("-256color");
        if (wanted && name != term) names.push_back(std::move(name));
      }
    }
  }
  return names;
}

// Makes the entries that find_terminal_entry hands out.
struct EntryFinder {
  static FoundEntry found(std::string used, CursorAddress cursor) {
    const TermSize size{std::max(0, tigetnum("cols")), std::max(0, tigetnum("lines"))};
    return FoundEntry(std::move(used), std::move(cursor), size);
  }
};

FoundEntry::FoundEntry(std::string used, CursorAddress cursor, TermSize size)
    : used_(std::move(used)), cursor_(std::move(cursor)), size_(size) {}

FoundEntry::FoundEntry(FoundEntry&& other) noexcept
    : used_(std::move(other.used_)),
      cursor_(std::move(other.cursor_)),
      size_(other.size_),
      loaded_(other.loaded_) {
  other.loaded_ = false;
}

FoundEntry::~FoundEntry() {
  if (loaded_) del_curterm(cur_term);
}

TerminalEntry FoundEntry::read(const ColourWish& wish) {
  TerminalEntry entry;
  entry.caps = read_entry(std::move(cursor_), wish, used_);
  entry.entry_name = used_;
  entry.size = size_;
  del_curterm(cur_term);
  loaded_ = false;
  return entry;
}

FoundOrRefused find_terminal_entry(std::string_view term) {
  FoundOrRefused answer;
  if (term.empty()) {
    answer.refusal = translate("TERM is not set; run tavelin in a full-screen terminal");
    return answer;
  }
  std::string used;
  switch (set_up(term, used)) {
    case Lookup::missing:
      answer.refusal = refusal(
          term, N_("the terminal \"%s\" is not in this machine's terminal database, or is only a "
                   "generic type; run tavelin in a full-screen terminal"));
      return answer;
    case Lookup::hardcopy:
      answer.refusal = refusal(term, N_("the terminal \"%s\" prints on paper and cannot place the "
                                        "cursor; run tavelin in a full-screen terminal"));
      return answer;
    case Lookup::found:
      break;
  }
  std::optional<CursorAddress> cursor;
  if (const std::optional<const char*> why = unfit(cursor)) {
    del_curterm(cur_term);
    answer.refusal = refusal(term, *why);
    return answer;
  }
  answer.entry.emplace(EntryFinder::found(std::move(used), std::move(*cursor)));
  return answer;
}

TerminalEntry look_up_terminal(std::string_view term, const ColourWish& wish) {
  FoundOrRefused found = find_terminal_entry(term);
  if (!found.entry) {
    TerminalEntry entry;
    entry.refusal = std::move(found.refusal);
    return entry;
  }
  return found.entry->read(wish);
}

}  // namespace tavelin
