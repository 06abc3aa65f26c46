/*
 * Tests a size against the screen's, and empties the key queue while watching for Ctrl-C.
 */
#include "tty/size_notice.h"

#include "terminal/presenter.h"

namespace tavelin {

namespace {
constexpr int kCtrlC = 3;
}  // namespace

bool notice_hides_the_screen(TermSize size) {
  // One unreported side is enough for false, as with 0×10.
  return size.columns > 0 && size.rows > 0 && !fits_the_screen(size);
}

bool drop_keys_behind_notice(TtyReader& reader) {
  bool interrupted = false;
  while (reader.has_key()) {
    const int code = reader.next();
    // A 0 with nothing waiting behind it is dropped alone, so next() is only called while
    // has_key() holds.
    if (code == 0 && reader.has_key()) {
      reader.next();  // an extended key's second code: no Ctrl-C
    } else if (code == kCtrlC) {
      interrupted = true;
    }
  }
  return interrupted;
}

}  // namespace tavelin
