#include "terminal/keys.h"

#include <utility>

#include "screen/cp857.h"

namespace tavelin {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr int kNone = KeyDecoder::kNoPcCode;

// ---------------------------------------------------------------------------
// PC codes of the named keys

// The PC's scan codes of one key, plain and with each modifier. When more
// modifiers are held, Alt wins over Ctrl and Ctrl over Shift, as in the BIOS.
struct PcCodes {
  int plain, shift, ctrl, alt;
};

constexpr PcCodes kUp{72, kNone, 141, 152};
constexpr PcCodes kDown{80, kNone, 145, 160};
constexpr PcCodes kRight{77, kNone, 116, 157};
constexpr PcCodes kLeft{75, kNone, 115, 155};
constexpr PcCodes kHome{71, 71, 119, 151};
constexpr PcCodes kEnd{79, 79, 117, 159};
constexpr PcCodes kPageUp{73, 73, 132, 153};
constexpr PcCodes kPageDown{81, 81, 118, 161};
constexpr PcCodes kInsert{82, 82, 146, 162};
constexpr PcCodes kDelete{83, 83, 147, 163};
constexpr PcCodes kCentre{76, 76, 143, kNone};  // keypad 5 with Num Lock off
constexpr PcCodes kBackTab{15, 15, kNone, kNone};
constexpr PcCodes kNoPcKey{kNone, kNone, kNone, kNone};  // F13 and beyond

constexpr PcCodes function_key(int n) {  // F1–F12
  if (n <= 10) return {58 + n, 83 + n, 93 + n, 103 + n};
  return n == 11 ? PcCodes{133, 135, 137, 139} : PcCodes{134, 136, 138, 140};
}

// The xterm modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

std::optional<Modifiers> modifiers_from(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};  // Meta counts as Alt
}

int pick(const PcCodes& key, Modifiers m) {
  if (m.alt) return key.alt;
  if (m.ctrl) return key.ctrl;
  if (m.shift) return key.shift;
  return key.plain;
}

// The named keys by the byte that ends their sequence: a letter after
// ESC [ or ESC O (ESC [ A ≡ ESC O A), number 0; or ESC [ number ~ (vt220,
// xterm, rxvt, Linux console). Keys the PC has no code for are kNoPcKey;
// the unknown (200~/201~, the paste markers, among them) are absent.
struct KeySequence {
  unsigned char final_byte;
  int number;
  PcCodes key;
};
constexpr KeySequence kKeySequences[] = {
    {'A', 0, kUp},
    {'B', 0, kDown},
    {'C', 0, kRight},
    {'D', 0, kLeft},
    {'H', 0, kHome},
    {'F', 0, kEnd},
    {'E', 0, kCentre},
    {'G', 0, kCentre},
    {'P', 0, function_key(1)},
    {'Q', 0, function_key(2)},
    {'R', 0, function_key(3)},
    {'S', 0, function_key(4)},
    {'Z', 0, kBackTab},
    {'~', 1, kHome},
    {'~', 7, kHome},
    {'~', 2, kInsert},
    {'~', 3, kDelete},
    {'~', 4, kEnd},
    {'~', 8, kEnd},
    {'~', 5, kPageUp},
    {'~', 6, kPageDown},
    {'~', 11, function_key(1)},
    {'~', 12, function_key(2)},
    {'~', 13, function_key(3)},
    {'~', 14, function_key(4)},
    {'~', 15, function_key(5)},
    {'~', 17, function_key(6)},
    {'~', 18, function_key(7)},
    {'~', 19, function_key(8)},
    {'~', 20, function_key(9)},
    {'~', 21, function_key(10)},
    {'~', 23, function_key(11)},
    {'~', 24, function_key(12)},
    {'~', 25, kNoPcKey},
    {'~', 26, kNoPcKey},
    {'~', 28, kNoPcKey},
    {'~', 29, kNoPcKey},
    {'~', 31, kNoPcKey},
    {'~', 32, kNoPcKey},
    {'~', 33, kNoPcKey},
    {'~', 34, kNoPcKey},
};

std::optional<PcCodes> named_key(unsigned char final_byte, int number) {
  for (const KeySequence& sequence : kKeySequences) {
    if (sequence.final_byte == final_byte && sequence.number == number) return sequence.key;
  }
  return std::nullopt;
}

std::optional<PcCodes> letter_key(unsigned char final_byte) {
  return named_key(final_byte, 0);
}

std::optional<PcCodes> tilde_key(int n) {
  return named_key('~', n);
}

// A byte and what it stands for.
struct ByteMeaning {
  unsigned char byte;
  int meaning;
};

// The PC's Alt codes of the bytes that may follow ESC, besides the letters
// and the digits 1–9. Alt+] is absent: its PC code would read as Escape.
constexpr ByteMeaning kAltCodes[] = {
    {'0', 129}, {'-', 130}, {'=', 131},  {'[', 26},  {';', 39},  {'\'', 40},
    {'`', 41},  {'\\', 43}, {',', 51},   {'.', 52},  {'/', 53},  {' ', 57},
    {'\r', 28}, {'\n', 28}, {'\t', 165}, {0x08, 14}, {0x7F, 14},
};

// The characters an application-mode keypad key stands for (ESC O p = '0'
// …), as the PC keypad gives them with Num Lock on, besides the digits.
constexpr ByteMeaning kKeypadCharacters[] = {
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='},
};

int meaning_of(const auto& table, unsigned char byte, int none) {
  for (const ByteMeaning& entry : table) {
    if (entry.byte == byte) return entry.meaning;
  }
  return none;
}

// The PC's Alt code of a byte that followed ESC.
int alt_key(unsigned char byte) {
  // Alt+A … Alt+Z, by the letter's place on the PC keyboard.
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};
  if (byte >= 'a' && byte <= 'z') return kLetters[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return kLetters[byte - 'A'];
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  return meaning_of(kAltCodes, byte, kNone);
}

// The character an application-mode keypad key stands for, or 0 when
// `final_byte` is none.
unsigned char keypad_character(unsigned char final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y')
    return static_cast<unsigned char>('0' + final_byte - 'p');
  return static_cast<unsigned char>(meaning_of(kKeypadCharacters, final_byte, 0));
}

// ---------------------------------------------------------------------------
// Parameters of a key sequence

// Up to two numbers separated by ';'; an empty number is 0. Nothing when the
// bytes hold anything else (private markers such as '<' or '?', intermediates).
struct Parameters {
  int count = 0;
  int values[2] = {0, 0};
};

std::optional<Parameters> parse_parameters(std::string_view bytes) {
  Parameters p;
  if (bytes.empty()) return p;
  p.count = 1;
  for (const char c : bytes) {
    if (c == ';') {
      if (p.count == 2) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& value = p.values[p.count - 1];
      if (value > 9999) return std::nullopt;
      value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// The modifiers of a letter key: no parameters, "1;m", or (SS3 only) "m".
std::optional<Modifiers> letter_modifiers(const Parameters& p, bool bare_modifier_allowed) {
  if (p.count == 0) return Modifiers{};
  if (p.count == 2 && p.values[0] == 1) return modifiers_from(p.values[1]);
  if (p.count == 1 && bare_modifier_allowed) return modifiers_from(p.values[0]);
  return std::nullopt;
}

std::optional<int> letter_key_code(unsigned char final_byte, const Parameters& p,
                                   bool bare_modifier_allowed) {
  const std::optional<PcCodes> key = letter_key(final_byte);
  const std::optional<Modifiers> m = letter_modifiers(p, bare_modifier_allowed);
  if (!key || !m) return std::nullopt;
  return pick(*key, *m);
}

// ESC [ n ~ and ESC [ n ; m ~, and rxvt's ESC [ n ^ (Ctrl), ESC [ n @
// (Ctrl+Shift) and ESC [ n $ (Shift).
std::optional<int> numbered_key_code(unsigned char final_byte, const Parameters& p) {
  if (p.count == 0) return std::nullopt;
  const std::optional<PcCodes> key = tilde_key(p.values[0]);
  std::optional<Modifiers> m = Modifiers{};
  if (p.count == 2) {
    if (final_byte != '~') return std::nullopt;
    m = modifiers_from(p.values[1]);
  }
  if (!key || !m) return std::nullopt;
  m->ctrl = m->ctrl || final_byte == '^' || final_byte == '@';
  m->shift = m->shift || final_byte == '$' || final_byte == '@';
  return pick(*key, *m);
}

// rxvt's Shift+arrows ESC [ a … ESC [ d and Ctrl+arrows ESC O a … ESC O d.
std::optional<int> rxvt_arrow_code(unsigned char final_byte, Modifiers m) {
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  const std::optional<PcCodes> key = letter_key(static_cast<unsigned char>(final_byte - 32));
  return pick(*key, m);
}

// rxvt's Shift+key ESC [ n $ ends at '$', though '$' is an intermediate byte
// by structure; a terminal reply with '$' has two parameters (ESC [ n ; m $ y).
bool is_rxvt_key_number(std::string_view parameters) {
  const std::optional<Parameters> p = parse_parameters(parameters);
  return p && p->count == 1 && tilde_key(p->values[0]).has_value();
}

bool is_final(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool is_parameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool is_string_introducer(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// How many bytes the UTF-8 character that `lead` starts has, or 0 when
// `lead` starts none.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Input and time

void KeyDecoder::feed(std::string_view bytes, Time now) {
  tick(now);
  feed_backlog(bytes, now);
}

void KeyDecoder::feed_backlog(std::string_view bytes, Time now) {
  for (const char c : bytes) take(static_cast<unsigned char>(c));
  if (!bytes.empty()) last_byte_ = now;
}

// Every byte adds at most kCodesPerByte codes to the queue and the pending
// sequence's worth together, so `n` bytes fit while the queue has room for
// 2n codes beyond what is pending.
std::size_t KeyDecoder::room() const {
  const std::size_t taken = queue_.size() + pending_codes();
  return taken >= kQueueLimit ? 0 : (kQueueLimit - taken) / kCodesPerByte;
}

void KeyDecoder::tick(Time now) {
  const auto silence = now - last_byte_;
  if (silence >= kEscapeTimeout) after_cr_ = false;
  if (state_ != State::ground && silence >= patience()) abandon();
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (state_ == State::ground) return std::nullopt;
  return last_byte_ + patience();
}

std::chrono::milliseconds KeyDecoder::patience() const {
  const bool in_string = state_ == State::string || state_ == State::string_escape;
  return in_string ? kStringSilence : kEscapeTimeout;
}

int KeyDecoder::next() {
  const int code = queue_.front();
  queue_.pop_front();
  return code;
}

bool KeyDecoder::take_suspend_request() {
  return std::exchange(suspend_, false);
}

// ---------------------------------------------------------------------------
// The byte machine

void KeyDecoder::take(unsigned char byte) {
  const bool follows_cr = std::exchange(after_cr_, byte == '\r');
  if (byte == '\n' && follows_cr && state_ == State::ground) return;  // CR LF: one Enter
  switch (state_) {
    case State::ground:
      return take_ground(byte);
    case State::escape:
      return take_escape(byte);
    case State::csi:
      return take_csi(byte);
    case State::linux_function:
      return take_linux_function(byte);
    case State::mouse:
      return take_mouse(byte);
    case State::ss3:
      return take_ss3(byte);
    case State::string:
      return take_string(byte);
    case State::string_escape:
      return take_string_escape(byte);
    case State::utf8:
      return take_utf8(byte);
  }
}

void KeyDecoder::take_ground(unsigned char byte) {
  if (byte == kEsc) {
    begin(State::escape);
  } else if (byte >= 0x80 && !charset_.utf8) {
    const std::uint8_t code = charset_.code_of_byte[byte];
    push(code != 0 ? code : '?');
  } else if (byte >= 0x80) {
    utf8_length_ = utf8_length(byte);
    if (utf8_length_ == 0) return push(byte);  // no UTF-8: a code page 857 byte
    begin(State::utf8);
    keep(byte);
  } else {
    take_plain(byte);
  }
}

void KeyDecoder::take_plain(unsigned char byte) {
  switch (byte) {
    case 0x00:
      return push_extended(3);  // Ctrl-@, as the PC gives it
    case 0x08:
    case 0x7F:
      return push(8);
    case '\n':
      return push(13);
    case 0x1A:
      suspend_ = true;
      return;
    default:
      return push(byte);
  }
}

void KeyDecoder::take_escape(unsigned char byte) {
  if (byte == kEsc) {
    // The first was an Escape of its own, typed just before whatever the
    // second starts: ESC ESC [ B is Escape, then Down.
    push(27);
  } else if (byte == '[') {
    begin(State::csi);
  } else if (byte == 'O') {
    begin(State::ss3);
  } else if (is_string_introducer(byte)) {
    begin(State::string);
    body_length_ = 0;
  } else if (byte >= 0x80) {
    // Alt with a non-ASCII character: the PC has no code for it; the
    // character counts as typed without Alt.
    state_ = State::ground;
    take_ground(byte);
  } else {
    state_ = State::ground;
    push_extended(alt_key(byte));
  }
  introducer_ = byte;
}

void KeyDecoder::take_csi(unsigned char byte) {
  if (length_ == 0 && byte == '[') return begin(State::linux_function);
  if (length_ == 0 && byte == 'M') {
    mouse_bytes_ = 3;
    return begin(State::mouse);
  }
  if (is_parameter(byte)) {
    malformed_ = malformed_ || intermediate_seen_;  // parameters come first
    return keep(byte);
  }
  if (is_intermediate(byte)) {
    if (byte == '$' && !intermediate_seen_ && is_rxvt_key_number(kept())) return finish_csi(byte);
    intermediate_seen_ = true;
    return keep(byte);
  }
  if (is_final(byte)) return finish_csi(byte);
  reject(byte);
}

void KeyDecoder::finish_csi(unsigned char final_byte) {
  state_ = State::ground;
  if (overlong_ || malformed_) return;
  const std::optional<Parameters> p = parse_parameters(kept());
  if (!p) return;
  if (final_byte == '~' || final_byte == '^' || final_byte == '@' || final_byte == '$') {
    return push_optional(numbered_key_code(final_byte, *p));
  }
  if (p->count == 0) {
    if (const std::optional<int> code =
            rxvt_arrow_code(final_byte, Modifiers{true, false, false})) {
      return push_extended(*code);
    }
  }
  push_optional(letter_key_code(final_byte, *p, false));
}

void KeyDecoder::take_linux_function(unsigned char byte) {
  if (byte >= 'A' && byte <= 'E') {
    state_ = State::ground;
    return push_extended(function_key(byte - 'A' + 1).plain);
  }
  if (is_final(byte)) {
    state_ = State::ground;  // some other ESC [ [ x: complete, and no key
    return;
  }
  reject(byte);
}

void KeyDecoder::take_mouse(unsigned char byte) {
  if (byte < 0x20) return reject(byte);
  if (--mouse_bytes_ == 0) state_ = State::ground;
}

void KeyDecoder::take_ss3(unsigned char byte) {
  if (is_parameter(byte)) return keep(byte);
  if (is_final(byte)) return finish_ss3(byte);
  reject(byte);
}

void KeyDecoder::finish_ss3(unsigned char final_byte) {
  state_ = State::ground;
  const std::optional<Parameters> p = parse_parameters(kept());
  if (overlong_ || !p) return;
  if (const unsigned char c = keypad_character(final_byte)) return push(c);
  if (p->count == 0) {
    if (const std::optional<int> code =
            rxvt_arrow_code(final_byte, Modifiers{false, false, true})) {
      return push_extended(*code);
    }
  }
  push_optional(letter_key_code(final_byte, *p, true));
}

void KeyDecoder::take_string(unsigned char byte) {
  if (byte == 0x07) {
    state_ = State::ground;  // BEL ends it, as xterm allows for OSC
  } else if (byte == kEsc) {
    state_ = State::string_escape;
  } else if (byte < 0x20) {
    reject(byte);  // no terminal reply holds other control bytes: a typed key
  } else if (body_length_ == kStringLimit) {
    state_ = State::ground;  // dropped whole; from this byte on, keys again
    take_ground(byte);
  } else {
    ++body_length_;
    keep(byte);  // kept only to tell a bare ESC ] from a string with content
  }
}

void KeyDecoder::take_string_escape(unsigned char byte) {
  state_ = State::ground;
  if (byte == '\\') return;  // ST
  // The string broke off; its ESC starts whatever comes next.
  take_ground(kEsc);
  take(byte);
}

void KeyDecoder::take_utf8(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) return reject(byte);
  keep(byte);
  if (length_ < utf8_length_) return;
  state_ = State::ground;
  const Utf8Step step = decode_utf8(kept());
  if (step.length == 0) return emit_raw_bytes();  // an overlong form or a surrogate
  const int code = unicode_to_cp857(step.ch);
  push(code < 0 ? '?' : code);
}

// ---------------------------------------------------------------------------
// Pending sequences

void KeyDecoder::begin(State state) {
  state_ = state;
  length_ = 0;
  overlong_ = false;
  malformed_ = false;
  intermediate_seen_ = false;
}

void KeyDecoder::keep(unsigned char byte) {
  if (length_ < sequence_.size()) {
    sequence_[length_++] = static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::abandon() {
  const State was = state_;
  state_ = State::ground;
  switch (was) {
    case State::escape:
      push(27);
      return;
    case State::utf8:
      emit_raw_bytes();
      return;
    case State::csi:
    case State::ss3:
    case State::string:
      // ESC and the byte that would open a sequence, nothing after: the Alt
      // key of that byte (Alt+[, Alt+O, Alt+P, …), as terminals send those.
      if (length_ == 0 && !overlong_) push_extended(alt_key(introducer_));
      return;
    case State::string_escape:
      // ESC ] ESC and silence: Alt+] typed, then Escape. A string with a
      // body whose terminator never came is dropped whole, its ESC too.
      if (length_ == 0) {
        push_extended(alt_key(introducer_));
        push(27);
      }
      return;
    default:
      return;  // what came of a cut sequence is dropped
  }
}

std::size_t KeyDecoder::pending_codes() const {
  switch (state_) {
    case State::escape:
      return 1;
    case State::utf8:
      return length_;
    case State::csi:
    case State::ss3:
    case State::string:
      return length_ == 0 && !overlong_ ? 2 : 0;
    case State::string_escape:
      return length_ == 0 ? 3 : 0;
    default:
      return 0;
  }
}

void KeyDecoder::reject(unsigned char byte) {
  abandon();
  take(byte);
}

void KeyDecoder::emit_raw_bytes() {
  for (const char c : kept()) push(static_cast<unsigned char>(c));
}

// ---------------------------------------------------------------------------
// The queue

void KeyDecoder::push(int code) {
  if (queue_.size() < kQueueLimit) queue_.push_back(code);
}

// A 0 and its scan code go in together or not at all, so a reader never
// takes the next key for a scan code.
void KeyDecoder::push_extended(int scan_code) {
  if (queue_.size() + 2 > kQueueLimit) return;
  queue_.push_back(0);
  queue_.push_back(scan_code);
}

void KeyDecoder::push_optional(std::optional<int> scan_code) {
  if (scan_code) push_extended(*scan_code);
}

}  // namespace tavelin
