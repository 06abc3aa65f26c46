// The key decoder: terminal bytes in, PC key codes out.
#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tavelin {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<int>;
using Time = KeyDecoder::Time;

// Keys without a PC code still come out as a pair, 0 and then this number, so a reader that takes
// the second code after a 0 stays in step.
constexpr int kNoPc = KeyDecoder::kNoPcCode;
// An hour past the default Time{}, so the times fed here differ from a time that was left unset.
const Time t0 = Time{} + 1h;

// Calls nest to put several ESC bytes in front: esc(esc("[A")) is ESC ESC [ A.
std::string esc(std::string_view rest) {
  std::string bytes = "\x1b";  // appended: see -Wrestrict in vterm_screen.cpp
  bytes += rest;
  return bytes;
}

// Empties the queue code by code. An extended key takes two entries, 0 and its PC code, so the
// result's size counts codes and not key presses.
Keys drain(KeyDecoder& d) {
  Keys keys;
  while (d.has_key()) keys.push_back(d.next());
  return keys;
}

// The silence the helpers end with covers every wait, a string's too.
static_assert(KeyDecoder::kStringSilence <= 1s);

// All bytes in one read, then silence long enough for any timeout.
Keys decode_at_once(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes, t0);
  // Ends whatever still waits for more bytes. Without this tick the lone ESC of the "Escape" row
  // would stay held back and the result would be empty.
  d.tick(t0 + 1s);
  return drain(d);
}

// One byte per read, each just inside the timeout of the one before.
Keys decode_byte_by_byte(const std::string& bytes) {
  KeyDecoder d;
  Time now = t0;
  for (const char c : bytes) {
    // The one-character string keeps a NUL as a byte to feed; passed as a C string it would end
    // the text and feed nothing.
    d.feed(std::string(1, c), now);
    // One millisecond more would reach the timeout and split the sequences: ESC, then "[A", would
    // read as 27, '[', 'A' instead of Up.
    now += KeyDecoder::kEscapeTimeout - 1ms;
  }
  d.tick(now + 1s);
  return drain(d);
}

// One row of a table: the bytes fed and the codes expected from them. Empty keys mean that the
// bytes are consumed without giving a key; `what` names the row in a failure message.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// Each row is checked fed at once and fed one byte at a time.
const Case kCases[] = {
    // The keys the screens act on.
    {"Enter (CR)", "\r", {13}},
    {"Enter (LF)", "\n", {13}},
    {"CR LF is one Enter", "\r\n", {13}},
    {"two Enters", "\r\r\n\n", {13, 13, 13}},
    {"Escape", esc(""), {27}},
    {"two Escapes", esc(esc("")), {27, 27}},
    {"three Escapes", esc(esc(esc(""))), {27, 27, 27}},
    {"Up CSI", esc("[A"), {0, 72}},
    {"Down CSI", esc("[B"), {0, 80}},
    {"Right CSI", esc("[C"), {0, 77}},
    {"Left CSI", esc("[D"), {0, 75}},
    {"Up SS3", esc("OA"), {0, 72}},
    {"Down SS3", esc("OB"), {0, 80}},
    {"Right SS3", esc("OC"), {0, 77}},
    {"Left SS3", esc("OD"), {0, 75}},
    {"Up with no modifier", esc("[1;1A"), {0, 72}},
    {"capital letters stay letters", "HKMP", {'H', 'K', 'M', 'P'}},
    // Modified arrows.
    {"Ctrl+Up", esc("[1;5A"), {0, 141}},
    {"Ctrl+Down", esc("[1;5B"), {0, 145}},
    {"Ctrl+Left", esc("[1;5D"), {0, 115}},
    {"Ctrl+Right", esc("[1;5C"), {0, 116}},
    {"Alt+Up", esc("[1;3A"), {0, 152}},
    {"Alt+Down", esc("[1;3B"), {0, 160}},
    {"Alt+Left", esc("[1;3D"), {0, 155}},
    {"Alt+Right", esc("[1;3C"), {0, 157}},
    {"Meta+Up", esc("[1;9A"), {0, 152}},
    {"Escape, then Up", esc(esc("[A")), {27, 0, 72}},
    {"Escape, then SS3 Left", esc(esc("OD")), {27, 0, 75}},
    {"Shift+Up", esc("[1;2A"), {0, kNoPc}},
    {"Shift+Left", esc("[1;2D"), {0, kNoPc}},
    {"Ctrl+Shift+Down", esc("[1;6B"), {0, 145}},
    {"SS3 Ctrl+Up", esc("O5A"), {0, 141}},
    {"rxvt Shift+Up", esc("[a"), {0, kNoPc}},
    {"rxvt Ctrl+Right", esc("Oc"), {0, 116}},
    // Function keys.
    {"F1 xterm", esc("OP"), {0, 59}},
    {"F4 xterm", esc("OS"), {0, 62}},
    {"F1 vt220", esc("[11~"), {0, 59}},
    {"F5 vt220", esc("[15~"), {0, 63}},
    {"F6", esc("[17~"), {0, 64}},
    {"F10", esc("[21~"), {0, 68}},
    {"F11", esc("[23~"), {0, 133}},
    {"F12", esc("[24~"), {0, 134}},
    {"F1 Linux console", esc("[[A"), {0, 59}},
    {"F5 Linux console", esc("[[E"), {0, 63}},
    {"Shift+F1", esc("[1;2P"), {0, 84}},
    {"Ctrl+F3", esc("[1;5R"), {0, 96}},
    {"Ctrl+F5", esc("[15;5~"), {0, 98}},
    {"Alt+F10", esc("[21;3~"), {0, 113}},
    {"Alt+F12", esc("[24;3~"), {0, 140}},
    {"Escape, then F2 Linux console", esc(esc("[[B")), {27, 0, 60}},
    {"F13 has no PC code", esc("[25~"), {0, kNoPc}},
    // Editing and paging keys.
    {"Home CSI", esc("[H"), {0, 71}},
    {"Home SS3", esc("OH"), {0, 71}},
    {"Home vt220", esc("[1~"), {0, 71}},
    {"Home rxvt", esc("[7~"), {0, 71}},
    {"End CSI", esc("[F"), {0, 79}},
    {"End vt220", esc("[4~"), {0, 79}},
    {"End rxvt", esc("[8~"), {0, 79}},
    {"Page Up", esc("[5~"), {0, 73}},
    {"Page Down", esc("[6~"), {0, 81}},
    {"Insert", esc("[2~"), {0, 82}},
    {"Delete", esc("[3~"), {0, 83}},
    {"Ctrl+Home", esc("[1;5H"), {0, 119}},
    {"Ctrl+Page Up", esc("[5;5~"), {0, 132}},
    {"Alt+Delete", esc("[3;3~"), {0, 163}},
    {"Shift+Delete", esc("[3;2~"), {0, 83}},
    {"rxvt Shift+Insert", esc("[2$"), {0, 82}},
    {"rxvt Ctrl+Page Up", esc("[5^"), {0, 132}},
    {"Shift+Tab", esc("[Z"), {0, 15}},
    // Alt+key.
    {"Alt+a", esc("a"), {0, 30}},
    {"Alt+Shift+A", esc("A"), {0, 30}},
    {"Alt+z", esc("z"), {0, 44}},
    {"Alt+1", esc("1"), {0, 120}},
    {"Alt+0", esc("0"), {0, 129}},
    {"Alt+[ alone", esc("["), {0, 26}},
    {"Alt+Shift+O alone", esc("O"), {0, 24}},
    {"Alt+Shift+P alone", esc("P"), {0, 25}},
    {"Alt+] (its PC code would be Escape's)", esc("]"), {0, kNoPc}},
    {"Alt+!", esc("!"), {0, kNoPc}},
    {"Alt+Enter", esc("\r"), {0, 28}},
    {"Alt+Backspace", esc("\x7f"), {0, 14}},
    {"Escape then Alt+x", esc(esc("x")), {27, 0, 45}},
    {"Alt+non-ASCII is the character", esc("\xc4\xb1"), {0x8D}},
    // Keypad in application mode.
    {"keypad Enter", esc("OM"), {13}},
    {"keypad 0", esc("Op"), {'0'}},
    {"keypad 8 is no Up", esc("Ox"), {'8'}},
    {"keypad +", esc("Ok"), {'+'}},
    {"keypad 5, Num Lock off", esc("OE"), {0, 76}},
    {"Escape, then keypad 1", esc(esc("Oq")), {27, '1'}},
    // Control bytes.
    {"Ctrl-C", "\x03", {3}},
    {"Backspace DEL", "\x7f", {8}},
    {"Backspace BS", "\b", {8}},
    {"Tab", "\t", {9}},
    {"Ctrl-A", "\x01", {1}},
    {"Ctrl-@ is 0, 3 as on the PC", std::string(1, '\0'), {0, 3}},
    {"Ctrl-Z is no key",
     "a\x1a"
     "b",
     {'a', 'b'}},
    // UTF-8 and code page 857.
    {"dotless i", "\xc4\xb1", {0x8D}},
    {"s cedilla", "\xc5\x9f", {0x9F}},
    {"full block", "\xe2\x96\x88", {0xDB}},
    {"euro sign: no code page 857 code", "\xe2\x82\xac", {'?'}},
    {"emoji", "\xf0\x9f\x98\x80", {'?'}},
    {"C1 control as UTF-8", "\xc2\x9b", {'?'}},
    {"a byte that starts no UTF-8", "\xff", {0xFF}},
    {"lone continuation byte", "\x80", {0x80}},
    {"broken UTF-8 keeps the next key",
     "\xc3"
     "A",
     {0xC3, 'A'}},
    {"overlong UTF-8", "\xe0\x80\x80", {0xE0, 0x80, 0x80}},
    {"cut UTF-8", "\xc4", {0xC4}},
    {"cut CSI", esc("[1;5"), {}},
    {"Escape, then Alt+[ alone", esc(esc("[")), {27, 0, 26}},
    {"cut OSC", esc("]0;tit"), {}},
    // Malformed and overlong sequences give way to the keys after them.
    {"ESC cuts a CSI", esc("[1") + esc("[A"), {0, 72}},
    {"control byte cuts a CSI", esc("[1\x03"), {3}},
    {"UTF-8 cuts a CSI", esc("[1\xc4\xb1"), {0x8D}},
    {"parameter after intermediate", esc("[1!2~x"), {'x'}},
    {"control byte cuts a mouse report", esc("[M \r"), {13}},
    {"control byte cuts an OSC", esc("]0;title\r"), {13}},
    {"ESC cuts an OSC", esc("]0;title") + esc("x"), {0, 45}},
    {"overlong CSI", esc("[" + std::string(100, '1') + "A") + "x", {'x'}},
    {"overlong OSC", esc("]" + std::string(1000, 'a') + "\a") + "x", {'x'}},
    {"overlong SS3", esc("O" + std::string(100, '5') + "A") + "x", {'x'}},
    {"unknown Linux console key", esc("[[Z") + "x", {'x'}},
};

TEST(KeyDecoder, TableAtOnce) {
  for (const Case& c : kCases) EXPECT_EQ(decode_at_once(c.bytes), c.keys) << c.what;
}

// The expected keys are the same as for one read, so where the reads divide the bytes must not
// matter within the timeout. CR and LF in two reads, for example, still make a single 13.
TEST(KeyDecoder, TableByteByByte) {
  for (const Case& c : kCases) EXPECT_EQ(decode_byte_by_byte(c.bytes), c.keys) << c.what;
}

// Complete sequences that stand for no key: each is consumed whole.
const Case kNoKeys[] = {
    {"X10 mouse", esc("[M !!"), {}},
    {"SGR mouse", esc("[<0;10;5M"), {}},
    {"focus in", esc("[I"), {}},
    {"focus out", esc("[O"), {}},
    {"paste start", esc("[200~"), {}},
    {"paste end", esc("[201~"), {}},
    {"device attributes", esc("[?1;2c"), {}},
    {"cursor position report", esc("[12;40R"), {}},
    {"mode report", esc("[4;2$y"), {}},
    {"unknown CSI", esc("[99z"), {}},
    {"arrow with three parameters", esc("[1;5;5A"), {}},
    {"arrow with a modifier out of range", esc("[1;17A"), {}},
    {"OSC ended by BEL", esc("]11;rgb:0000/0000/0000\a"), {}},
    {"OSC ended by ST", esc("]0;title") + esc("\\"), {}},
    {"DCS", esc("P1$r0m") + esc("\\"), {}},
    {"APC", esc("_data") + esc("\\"), {}},
};

// A sequence that is no key leaves the keys after it whole.
TEST(KeyDecoder, SequencesThatAreNoKeyLeaveTheKeysAfterThem) {
  for (const Case& c : kNoKeys) {
    // Checked alone first: the final tick must not turn a finished sequence into a late Escape or
    // Alt key.
    EXPECT_EQ(decode_at_once(c.bytes), Keys{}) << c.what;
    // The letter directly after the sequence shows that no byte too many was consumed. After the
    // X10 mouse report's three bytes " !!", the 'x' must still be a key.
    EXPECT_EQ(decode_at_once(c.bytes + "x" + esc("[B")), (Keys{'x', 0, 80})) << c.what;
    // Here the next byte is an ESC, which must start the Down arrow afresh, even after sequences
    // that themselves end in ESC \.
    EXPECT_EQ(decode_byte_by_byte(c.bytes + esc("[B") + "x"), (Keys{0, 80, 'x'})) << c.what;
  }
}

TEST(KeyDecoder, LoneEscapeAtTheTimeout) {
  KeyDecoder d;
  d.feed(esc(""), t0);
  EXPECT_EQ(d.deadline(), t0 + KeyDecoder::kEscapeTimeout);
  // The limit is inclusive: a tick 1 ms before the deadline leaves the ESC waiting, and the one
  // exactly at the deadline turns it into 27.
  d.tick(t0 + KeyDecoder::kEscapeTimeout - 1ms);
  EXPECT_FALSE(d.has_key());
  d.tick(t0 + KeyDecoder::kEscapeTimeout);
  EXPECT_EQ(drain(d), Keys{27});
  // Nothing is held back any more, so there is no time left to wake up for.
  EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(KeyDecoder, BytesWithinTheTimeoutContinueTheSequence) {
  struct Gap {
    std::chrono::milliseconds gap;
    Keys keys;
  };
  // The two gaps lie on either side of the limit. A gap equal to the timeout already counts as
  // silence.
  for (const Gap& g : {Gap{KeyDecoder::kEscapeTimeout - 1ms, {0, 72}},
                       Gap{KeyDecoder::kEscapeTimeout, {27, '[', 'A'}}}) {
    KeyDecoder d;
    d.feed(esc(""), t0);
    // No tick comes between the two feeds, so feed itself must compare its time with that of the
    // last byte and release the old ESC before it reads "[A" as plain keys.
    d.feed("[A", t0 + g.gap);
    EXPECT_EQ(drain(d), g.keys) << g.gap.count() << " ms";
  }
}

TEST(KeyDecoder, TimeoutCountsFromTheLastByte) {
  KeyDecoder d;
  d.feed(esc("[1"), t0);
  // A byte that continues the sequence moves the deadline: it was t0 plus the timeout and is now
  // 20 ms later.
  d.feed(";", t0 + 20ms);
  EXPECT_EQ(d.deadline(), t0 + 20ms + KeyDecoder::kEscapeTimeout);
  // This tick comes 20 ms after the last byte, before the new deadline, so ESC [ 1 ; stays open
  // and "5A" completes it as Ctrl+Up: 0, 141.
  d.tick(t0 + 40ms);
  d.feed("5A", t0 + 40ms);
  EXPECT_EQ(drain(d), (Keys{0, 141}));
  EXPECT_EQ(d.deadline(), std::nullopt);
}

// A string the terminal sent in pieces over a slow link: the introducer, the
// body a good while later, the terminator later still. However slowly it
// comes, within kStringSilence for each piece, none of it is a key, and the
// key after it is. The bodies hold H, K, M and P, the arrows' scan codes.
TEST(KeyDecoder, AStringsBodyIsNoKeyHoweverLateItComes) {
  const std::string st = esc("\\");
  const Case strings[] = {
      {"OSC title report", esc("]") + "lHome Keys Move Pages" + st, {}},
      {"OSC colour report", esc("]") + "11;rgb:HHHH/KKKK/MMPP\a", {}},
      {"DCS capability report", esc("P") + "1+r4B4D=HKMP" + st, {}},
      {"APC", esc("_") + "HKMP" + st, {}},
      {"PM", esc("^") + "HKMP" + st, {}},
      {"SOS", esc("X") + "HKMP" + st, {}},
  };
  for (const Case& c : strings) {
    SCOPED_TRACE(c.what);
    for (const auto gap : {200ms, KeyDecoder::kStringSilence - 1ms}) {
      // The introducer, then the rest a byte at a time, each `gap` after the last.
      KeyDecoder d;
      Time now = t0;
      d.feed(c.bytes.substr(0, 2), now);
      for (const char byte : c.bytes.substr(2)) {
        d.tick(now + gap - 1ms);
        d.feed(std::string(1, byte), now += gap);
      }
      d.feed(esc("[B"), now += gap);
      d.tick(now + 1s);
      EXPECT_EQ(drain(d), (Keys{0, 80})) << gap.count() << " ms apart";
    }
  }
}

// The bounds of a string: silence for kStringSilence, or a body longer than
// kStringLimit, and it is dropped whole; the bytes after it are keys again,
// so a stray introducer cannot swallow the keyboard.
TEST(KeyDecoder, AStringIsDroppedAfterItsSilenceOrPastItsLimit) {
  KeyDecoder silent;
  silent.feed(esc("]0;HK"), t0);
  EXPECT_EQ(silent.deadline(), t0 + KeyDecoder::kStringSilence);
  silent.tick(t0 + KeyDecoder::kStringSilence - 1ms);
  silent.feed("M", t0 + KeyDecoder::kStringSilence - 1ms);  // still the body
  silent.tick(t0 + 2 * KeyDecoder::kStringSilence - 2ms);
  EXPECT_FALSE(silent.has_key());
  EXPECT_TRUE(silent.deadline().has_value());
  silent.feed("P\a", t0 + 2 * KeyDecoder::kStringSilence - 1ms + KeyDecoder::kStringSilence);
  EXPECT_EQ(drain(silent), (Keys{'P', 7}));
  EXPECT_EQ(silent.deadline(), std::nullopt);

  const std::string full(KeyDecoder::kStringLimit, 'H');
  EXPECT_EQ(decode_at_once(esc("]" + full + "\a") + "x"), Keys{'x'});
  EXPECT_EQ(decode_at_once(esc("]" + full + "KM\a")), (Keys{'K', 'M', 7}));
}

// The introducer alone is the Alt key typed, once the string's silence has
// passed; an Escape typed after it comes too.
TEST(KeyDecoder, AStringIntroducerAloneIsItsAltKeyAfterTheSilence) {
  struct Alone {
    const char* what;
    std::string bytes;
    Keys keys;
  };
  const Alone cases[] = {
      {"Alt+P", esc("P"), {0, 25}},
      {"Alt+X", esc("X"), {0, 45}},
      {"Alt+], then Escape", esc("]") + esc(""), {0, kNoPc, 27}},
  };
  for (const Alone& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, t0);
    EXPECT_EQ(d.deadline(), t0 + KeyDecoder::kStringSilence) << c.what;
    d.tick(t0 + KeyDecoder::kStringSilence - 1ms);
    EXPECT_FALSE(d.has_key()) << c.what;
    d.tick(t0 + KeyDecoder::kStringSilence);
    EXPECT_EQ(drain(d), c.keys) << c.what;
  }
}

TEST(KeyDecoder, NoDeadlineWithoutAPartialSequence) {
  KeyDecoder d;
  EXPECT_EQ(d.deadline(), std::nullopt);
  // A plain letter and a complete arrow leave nothing pending, so the caller may wait for input
  // without a time limit.
  d.feed("a\x1b[A", t0);
  EXPECT_EQ(d.deadline(), std::nullopt);
  d.feed("\xc4", t0);  // half a UTF-8 character waits too
  EXPECT_EQ(d.deadline(), t0 + KeyDecoder::kEscapeTimeout);
}

// CR LF makes one Enter when the LF follows within the timeout, as in the table. At exactly the
// timeout the LF counts as a key press of its own.
TEST(KeyDecoder, LfAfterASilenceIsAnEnterOfItsOwn) {
  KeyDecoder d;
  d.feed("\r", t0);
  d.feed("\n", t0 + KeyDecoder::kEscapeTimeout);
  EXPECT_EQ(drain(d), (Keys{13, 13}));
}

// The request travels beside the key queue: Ctrl-Z queues no code, and taking the request clears
// it, so the second call returns false.
TEST(KeyDecoder, CtrlZRequestsASuspendOnce) {
  KeyDecoder d;
  EXPECT_FALSE(d.take_suspend_request());
  d.feed("\x1a", t0);
  EXPECT_FALSE(d.has_key());
  EXPECT_TRUE(d.take_suspend_request());
  EXPECT_FALSE(d.take_suspend_request());
}

// The limit counts codes, not keys. After limit - 2 letters the Up's two codes just fit; after
// limit - 1 they are dropped together and one place stays empty, since a lone 0 would make the
// reader take the next key for its second half. Letters past the limit are dropped and the earlier
// ones kept.
TEST(KeyDecoder, QueueKeepsTheLimitAndNeverSplitsAPair) {
  const std::size_t limit = KeyDecoder::kQueueLimit;
  struct Fill {
    std::size_t letters;  // fed before an Up
    std::size_t queued;
    Keys tail;
  };
  for (const Fill& f : {Fill{limit - 2, limit, {'a', 0, 72}},
                        Fill{limit - 1, limit - 1, {'a', 'a', 'a'}},  // no room for both codes
                        Fill{limit + 10, limit, {'a', 'a', 'a'}}}) {
    KeyDecoder d;
    d.feed(std::string(f.letters, 'a') + esc("[A"), t0);
    const Keys keys = drain(d);
    // A wrong size must stop the test here, because the next line steps back three codes from the
    // end.
    ASSERT_EQ(keys.size(), f.queued) << f.letters;
    EXPECT_EQ(Keys(keys.end() - 3, keys.end()), f.tail) << f.letters;
  }
  KeyDecoder d;  // once read, the queue takes keys again
  d.feed(std::string(limit + 1, 'a'), t0);
  // The codes are thrown away; the call is made for the room it frees.
  drain(d);
  d.feed(esc("[B"), t0);
  EXPECT_EQ(drain(d), (Keys{0, 80}));
}

// Typed letters in the terminal's own set: a single-byte set's bytes are
// their characters' codes, not broken UTF-8, and what code page 857 lacks
// reads as '?'. Escape sequences read as ever.
TEST(KeyDecoder, LettersInTheTerminalsSet) {
  // The same byte gives different keys by set: 0xFE is s cedilla in ISO-8859-9 and reads as 0x9F,
  // while in ISO-8859-1 it is thorn, which code page 857 has no code for, and reads as '?'.
  struct SetCase {
    const char* name;
    std::string charset;
    std::string bytes;
    Keys keys;
  };
  const SetCase cases[] = {
      {"latin-5 letters", "ISO-8859-9", "\xfe\xfd\xdd\xf0\xe7", {0x9F, 0x8D, 0x98, 0xA7, 0x87}},
      {"latin-5 sign code page 857 lacks", "ISO-8859-9", "\xa4", {0xCF}},
      {"latin-5 arrow after a letter", "ISO-8859-9", "\xfe\x1b[B", {0x9F, 0, 80}},
      {"latin-1 letter latin-5 lacks", "ISO-8859-1", "\xfe", {'?'}},
      {"ASCII terminal, high byte",
       "ANSI_X3.4-1968",
       "\xe9"
       "a",
       {'?', 'a'}},
      {"C1 byte in latin-5", "ISO-8859-9", "\x9b", {'?'}},
  };
  for (const SetCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The set is given when the decoder is made. The other tests use the default constructor,
    // whose decoder reads UTF-8.
    KeyDecoder d(single_byte_charset(k.charset));
    d.feed(k.bytes, t0);
    d.tick(t0 + 1s);
    EXPECT_EQ(drain(d), k.keys);
  }
}

// Streams that make the most codes per byte: each byte that ends a group
// releases what the group's earlier bytes held back.
struct Stream {
  const char* what;
  std::string unit;  // repeated to fill many queues
};

// Room for bytes is not room for codes: a NUL is one byte and two codes, so n NULs need 2n places.
// ESC ESC x gives three codes, 27, 0 and 45, for its three bytes.
const Stream kDenseStreams[] = {
    {"Downs", esc("[B")},
    {"NULs (0, 3 each)", std::string(1, '\0')},
    {"ESC ESC x: Escape, then Alt+x", esc(esc("x"))},
    {"half a UTF-8 character cut by NUL", std::string("\xf0\x90\x80") + '\0'},
    {"overlong UTF-8: four raw codes from its last byte", "\xf0\x80\x80\x80"},
    {"ESC [ cut by a control byte", esc("[\x01")},
    {"ESC P cut by NUL", esc("P") + '\0'},
    {"ESC ESC then a UTF-8 lead", esc(esc("\xc4\xb1"))},
};

// Feeds `bytes` no faster than room() allows, reading `read_each_time`
// codes between feeds (0: reading all only once room() is 0); every code
// read, in order.
Keys decode_within_room(const std::string& bytes, std::size_t read_each_time) {
  KeyDecoder d;
  Keys keys;
  for (std::size_t at = 0; at < bytes.size();) {
    // With nothing to read and no room to feed, neither step below could make progress and the
    // loop would run forever, so this case fails the test and leaves.
    if (!d.has_key() && d.room() == 0) {
      ADD_FAILURE() << "an empty queue takes no bytes";
      break;
    }
    // This can be 0 while codes are still queued. Then the feed adds nothing, and the reads below
    // make the room for a later pass.
    const std::size_t n = std::min(d.room(), bytes.size() - at);
    // Each piece carries the same time, so the decoder sees no silence between pieces and the
    // result depends on the bytes alone.
    d.feed(std::string_view(bytes).substr(at, n), t0);
    at += n;
    // room() is asked again after the feed. With read_each_time 0 the codes pile up until it
    // reaches 0, and then SIZE_MAX lets has_key() end the loop, which empties the queue.
    const std::size_t read = read_each_time == 0 && d.room() == 0 ? SIZE_MAX : read_each_time;
    for (std::size_t i = 0; i < read && d.has_key(); ++i) keys.push_back(d.next());
  }
  // The bytes may end inside a sequence; the tick releases what it held back, and these last codes
  // go after the ones already read.
  d.tick(t0 + 1s);
  Keys rest = drain(d);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// The same bytes one at a time, every code read at once: no queue fills.
Keys decode_never_full(const std::string& bytes) {
  KeyDecoder d;
  Keys keys;
  for (const char c : bytes) {
    d.feed(std::string(1, c), t0);
    // Draining after every byte leaves the queue no more than the codes that one byte released, so
    // this result can serve as the reference for the runs that fill it.
    Keys got = drain(d);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  d.tick(t0 + 1s);
  Keys rest = drain(d);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

TEST(KeyDecoder, FeedingWithinTheRoomNeverDropsACode) {
  for (const Stream& s : kDenseStreams) {
    std::string bytes;
    while (bytes.size() < 10 * KeyDecoder::kQueueLimit) bytes += s.unit;
    const Keys expected = decode_never_full(bytes);
    // Makes sure the comparison means something: with more than twice the limit in codes, the
    // stream can't fit in the queue at one time, so codes would be lost if room() promised too
    // much.
    ASSERT_GT(expected.size(), 2 * KeyDecoder::kQueueLimit) << s.what;
    // 0 lets the queue fill up before it is emptied. 1 and 7 keep feeding a partly read queue,
    // where a read may take the 0 of a pair and leave its second code behind.
    for (const std::size_t read : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      EXPECT_EQ(decode_within_room(bytes, read), expected) << s.what << ", reading " << read;
    }
  }
}

TEST(KeyDecoder, FeedingWithinTheRoomNeverDropsACodeOfRandomBytes) {
  // Bytes that start, continue and cut every kind of sequence.
  const std::string alphabet = std::string("\x1b\x1b\x1b[O]P\\\a\x01\r\n\x1a\x7f") + '\0' +
                               "AB~;15aM\x80\xbf\xc4\xe2\xf0\xff";
  // The fixed seed repeats the same bytes on each run, so the round number in a failure message is
  // enough to find the failing input again.
  std::mt19937 random(1998);
  // Both ends of the distribution are included, hence size() - 1.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    // ESC stands three times in the alphabet and is drawn three times as often as the other bytes,
    // so that many sequences start and many are cut by a new one.
    for (int i = 0; i < 4000; ++i) bytes += alphabet[pick(random)];
    EXPECT_EQ(decode_within_room(bytes, 0), decode_never_full(bytes)) << "round " << round;
  }
}

// Bytes left waiting for room were there all along: the time the reader took
// to make room is no silence that cuts a sequence.
TEST(KeyDecoder, BacklogContinuesASequenceHoweverLateItIsRead) {
  KeyDecoder d;
  d.feed(esc("["), t0);
  // A plain feed a second later would count as silence: ESC [ would become Alt+[, 0 and 26, and
  // the 'B' a letter. The backlog call joins the bytes into Down whatever its time.
  d.feed_backlog("B", t0 + 1s);
  EXPECT_EQ(drain(d), (Keys{0, 80}));
  // This goes through feed because the ESC is new input; the Down before it is complete, so
  // nothing is pending that the gap could cut.
  d.feed(esc(""), t0 + 2s);
  d.feed_backlog(esc("[A"), t0 + 3s);  // ESC ESC [ A: Escape, then Up
  EXPECT_EQ(drain(d), (Keys{27, 0, 72}));
}

}  // namespace
}  // namespace tavelin
