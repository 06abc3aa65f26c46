// The key decoder: turns the bytes a terminal sends into PC key codes. Pure:
// bytes and the time they arrived go in, codes come out; no reads, no clocks.
//
// What comes out:
// - Enter (CR, or LF from terminals that send it; CR LF counts once) is 13,
//   Escape 27, Backspace (DEL or BS) 8, Ctrl-C 3, other control bytes their
//   value; Ctrl-Z yields no key but a suspend request; NUL (Ctrl-@) is 0, 3
//   as on the PC, so a lone 0 never waits for a scan code.
// - Arrows, Home, End, Page Up/Down, Insert, Delete and F1–F12 in their xterm,
//   vt220, rxvt and Linux console forms are 0 then the PC scan code, with the
//   PC's Shift/Ctrl/Alt codes. Where the PC has no code of its own (Shift+
//   arrows, F13 and beyond, Alt with a symbol the PC lacks) the second code is
//   kNoPcCode, so such a key never reads as a plain arrow or as Escape.
// - ESC x is Alt+x: 0 then the PC's Alt code for x. An ESC followed by
//   another ESC is an Escape of its own, whatever the second starts: Escape
//   typed just before another key comes in one read with that key's bytes,
//   so ESC ESC [ B is Escape then Down, ESC ESC is two Escapes and ESC ESC x
//   is Escape then Alt+x. (rxvt and PuTTY send Alt+arrow as ESC ESC [ A,
//   which thus reads as Escape then the arrow; xterm's ESC [ 1 ; 3 A stays
//   Alt+Up.)
// - A lone ESC becomes 27 only once kEscapeTimeout has passed with nothing
//   after it. Any partial sequence waits that long for its next byte; cut by
//   silence or by a byte that cannot continue it, it is dropped and that byte
//   counts on its own — except ESC with only the byte that opens a sequence
//   ([, O, ], P, _, ^, X), which is that Alt key (Alt+[, Alt+O, …).
// - A string the terminal started (OSC, DCS, APC, PM, SOS: ESC ] / P / _ /
//   ^ / X) is no key up to its terminator however slowly its body comes: it
//   waits kStringSilence for each next byte, not kEscapeTimeout, and is
//   dropped whole when that silence comes or it grows past kStringLimit.
// - Other complete sequences (mouse reports, focus events, bracketed-paste
//   markers, terminal replies, OSC/DCS/APC/PM/SOS strings) yield nothing;
//   pasted text comes through as typed keys. A sequence is followed to its
//   structural end however long it is, while at most kSequenceLimit of its
//   bytes are kept.
// - Keypad keys in application mode (ESC O p … ESC O y, ESC O M, …) are the
//   characters the PC keypad gives with Num Lock on; keypad Enter is 13 and
//   the keypad arrows are arrows.
// - Characters are read in the terminal's character set. UTF-8 is decoded to
//   its code page 857 code, or '?' when code page 857 lacks the character;
//   bytes that do not form UTF-8 are taken as code page 857 codes as they
//   stand, so a terminal set to code page 857 also works. In a single-byte
//   set (latin-5, …) each byte of 0x80 or above is its character's code, or
//   '?' when code page 857 lacks it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "terminal/charset.h"

namespace tavelin {

class KeyDecoder {
 public:
  explicit KeyDecoder(const Charset& charset = utf8_charset()) : charset_(charset) {}

  using Time = std::chrono::steady_clock::time_point;
  // A lone Escape is told from the start of a sequence by this much silence.
  static constexpr std::chrono::milliseconds kEscapeTimeout{25};
  // How long a string the terminal started waits for its next byte. A reply
  // over a slow link or from a busy terminal comes in pieces far more than
  // kEscapeTimeout apart, and its body read as keys would move the highlight
  // (the H, K, M, P of a colour report are the arrows' scan codes). The cost
  // falls on a user who types Alt with ], P, _, ^ or X, which no screen acts
  // on: that key comes this much later, and letters typed within it are
  // taken for the string's body (arrows, Enter and Escape still get through).
  static constexpr std::chrono::milliseconds kStringSilence{1000};
  // The longest string body followed; beyond it the string is dropped and
  // the bytes after count as keys again, so no stream of printable bytes is
  // swallowed for good. Far more than any reply a terminal sends (titles,
  // colour and capability reports are a few hundred bytes at most).
  static constexpr std::size_t kStringLimit = 4096;
  // At most this many codes wait to be read. A caller that feeds no more
  // than room() bytes at a time never loses one; bytes fed beyond it may
  // be dropped, as a full PC keyboard buffer drops keys.
  static constexpr std::size_t kQueueLimit = 256;
  // Codes one byte adds to the queue at most, counted together with what a
  // pending sequence is worth: a byte that cuts a sequence short releases
  // the codes the sequence's own bytes held back (ESC [ then a control byte
  // gives Alt+[ and that byte's code from the last byte, but ESC [ gave
  // none).
  static constexpr std::size_t kCodesPerByte = 2;
  // The second code, after 0, of a key the PC has no scan code for. No screen
  // acts on it, and it is no code that one of them does act on.
  static constexpr int kNoPcCode = 0xFF;

  // Bytes that arrived at `now`.
  void feed(std::string_view bytes, Time now);
  // Bytes that were already waiting when the last ones were fed, read late
  // only because the queue had no room for them: no silence came between,
  // however long the reader took, so a pending sequence goes on.
  void feed_backlog(std::string_view bytes, Time now);
  // How many bytes the next feed can surely take without dropping a code.
  std::size_t room() const;
  // Time has passed without bytes: a pending Escape older than the timeout
  // becomes a key.
  void tick(Time now);
  // When `tick` must run if no byte comes before, or nothing when no partial
  // sequence is pending.
  std::optional<Time> deadline() const;

  bool has_key() const { return !queue_.empty(); }
  int peek() const { return queue_.front(); }  // only when has_key()
  int next();                                  // only when has_key()

  // Ctrl-Z was typed (byte 0x1A): the terminal layer suspends the program.
  bool take_suspend_request();

 private:
  // How many bytes of one sequence are kept; the rest is only followed.
  static constexpr std::size_t kSequenceLimit = 64;

  // Where the decoder stands in the byte stream.
  enum class State : std::uint8_t {
    ground,          // between keys
    escape,          // after ESC
    csi,             // ESC [ and its parameter and intermediate bytes
    linux_function,  // ESC [ [, the Linux console's F1–F5
    mouse,           // ESC [ M and the three bytes of an X10 mouse report
    ss3,             // ESC O and its parameters
    string,          // ESC ] / P / _ / ^ / X: a string up to BEL or ST
    string_escape,   // an ESC inside a string: ST if '\' follows
    utf8,            // the first bytes of a UTF-8 character
  };

  void take(unsigned char byte);
  void take_ground(unsigned char byte);
  void take_escape(unsigned char byte);
  void take_csi(unsigned char byte);
  void take_linux_function(unsigned char byte);
  void take_mouse(unsigned char byte);
  void take_ss3(unsigned char byte);
  void take_string(unsigned char byte);
  void take_string_escape(unsigned char byte);
  void take_utf8(unsigned char byte);
  void take_plain(unsigned char byte);

  void begin(State state);
  void keep(unsigned char byte);
  std::string_view kept() const { return {sequence_.data(), length_}; }
  // The pending sequence cannot go on: resolve what it was and start afresh.
  void abandon();
  void reject(unsigned char byte);  // abandon, then take `byte` on its own
  void finish_csi(unsigned char final_byte);
  void finish_ss3(unsigned char final_byte);
  void emit_raw_bytes();

  // The codes abandon() would give now.
  std::size_t pending_codes() const;
  // How long the pending sequence waits for its next byte.
  std::chrono::milliseconds patience() const;

  void push(int code);
  void push_extended(int scan_code);
  void push_optional(std::optional<int> scan_code);

  Charset charset_;
  std::deque<int> queue_;
  State state_ = State::ground;
  unsigned char introducer_ = 0;  // the byte after ESC that chose the sequence kind
  std::array<char, kSequenceLimit> sequence_{};
  std::size_t length_ = 0;  // bytes kept in sequence_
  bool overlong_ = false;   // more bytes came than sequence_ keeps
  bool intermediate_seen_ = false;
  bool malformed_ = false;       // a CSI parameter byte came after an intermediate
  std::size_t utf8_length_ = 0;  // bytes the pending UTF-8 character needs
  std::size_t body_length_ = 0;  // bytes of the pending string's body
  int mouse_bytes_ = 0;          // bytes of an X10 mouse report still to come
  bool after_cr_ = false;        // the last byte was CR: an LF right after it is no key
  Time last_byte_{};
  bool suspend_ = false;
};

}  // namespace tavelin
