#pragma once

// The X clipboard's text read whole, with its length: SDL hands text over as
// a C string, which ends at the first NUL byte and comes back empty for a
// text too large for one transfer.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quillix {

// What reading the clipboard found.
struct X11ClipboardRead {
  // false: no X display to ask, or the clipboard is `self`'s own (its owner
  // answers from the event loop the caller is holding up); ask another way.
  bool readable = false;
  std::optional<std::string> text;  // nothing when the clipboard holds no text
};

// Asks the owner of the X CLIPBOARD selection for its text as UTF-8 on a
// connection of its own, waiting at most `patience` for each part of it. A
// text of more than `longest` bytes comes back cut after `longest` + 1
// bytes: enough to tell that it is too long for any use. One that stops
// coming midway comes back empty.
// `self` is the caller's own X window (an X Window id).
X11ClipboardRead ReadX11Clipboard(unsigned long self, std::chrono::milliseconds patience,
                                  std::size_t longest);

}  // namespace quillix
