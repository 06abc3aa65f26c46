// The user's text as it goes into messages: no control character reaches
// the terminal, everything else is kept.
#include "terminal/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/charset.h"

namespace tavelin {
namespace {

// Two notations are expected: a control byte below 0x20 and DEL become a caret and the byte with
// bit 0x40 flipped (ESC 0x1b gives ^[, DEL 0x7f gives ^?), while C1 characters and malformed UTF-8
// become octal per byte, so 0xff gives \377.
TEST(VisibleText, ControlCharactersAreWrittenOutAndTheRestKept) {
  const struct {
    const char* what;
    // A std::string rather than a pointer, so the NUL row can pass its length of 6 and keep the
    // bytes after the NUL.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain ASCII", "xterm-256color", "xterm-256color"},
      {"Turkish letters in UTF-8", "uçbirim ışık", "uçbirim ışık"},
      {"a colour sequence", "xterm\x1b[31m", "xterm^[[31m"},
      {"a title-setting string ended by BEL", "\x1b]0;x\a", "^[]0;x^G"},
      {"NUL, CR, LF and tab", std::string("a\0b\r\n\t", 6), "a^@b^M^J^I"},
      {"DEL", "a\x7f", "a^?"},
      {"CSI as a C1 character in UTF-8",
       "a\xc2\x9b"
       "31m",
       "a\\302\\23331m"},
      {"a lone byte that is no UTF-8", "a\xff", "a\\377"},
      {"a cut UTF-8 character", "a\xc4", "a\\304"},
      {"an overlong form of ESC", "\xc0\x9b", "\\300\\233"},
      {"no-break space, the first character past C1", "\xc2\xa0", "\xc2\xa0"},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.text), c.shown) << c.what;
}

// In a single-byte set the text comes back as UTF-8, its letters as the set
// has them; the set's C1 range is control codes there too.
TEST(VisibleText, ASingleByteSetKeepsItsLettersAndWritesOutItsControls) {
  const Charset latin5 = single_byte_charset("ISO-8859-9");
  const Charset ascii = single_byte_charset("ANSI_X3.4-1968");
  const struct {
    const char* what;
    const Charset& charset;
    std::string text;
    std::string shown;
  } cases[] = {
      {"the Turkish letters of latin-5", latin5, "--l\xddst \xfe\xf0\xfd\xe7\xd6\xfc",
       "--lİst şğıçÖü"},
      {"a no-break space", latin5, "a\xa0", "a\u00a0"},
      {"CSI as a C1 byte", latin5,
       "a\x9b"
       "31m",
       "a\\23331m"},
      {"ESC and DEL", latin5, "\x1b[\x7f", "^[[^?"},
      {"a UTF-8 letter read as latin-5", latin5, "\xc4\xb0", "Ä°"},
      {"a byte past ASCII", ascii, "a\xdd", "a\\335"},
      {"plain ASCII", ascii, "xterm-256color", "xterm-256color"},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.text, c.charset), c.shown) << c.what;
  EXPECT_EQ(visible_text("\xc4\xb0\x1b", utf8_charset()), "İ^[") << "UTF-8 as it was";
}

}  // namespace
}  // namespace tavelin
