#include "shell/sdl/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <memory>

namespace quillix {
namespace {

using Clock = std::chrono::steady_clock;

// How many times the patience for one part a transfer in parts may take.
constexpr int kPartsPerPatience = 5;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// The next event for `window` of `type` by the deadline.
bool NextEvent(Display* display, Window window, int type, Clock::time_point deadline,
               XEvent& event) {
  for (;;) {
    if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000))) > 0) {
      XEventsQueued(display, QueuedAfterReading);
    }
  }
}

// What a property held when it was read.
enum class Taken { kNothing, kText, kFailed };

// The property's text, deleted as it is read (which asks an incremental
// sender for its next part). Text comes in bytes (format 8); the
// announcement of an incremental transfer does not, and is kText with no
// bytes but its `type`.
Taken TakeProperty(Display* display, Window window, Atom property, std::size_t most,
                   std::string& bytes, Atom& type) {
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const long longs = static_cast<long>(most / 4 + 1);
  if (XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success) {
    return Taken::kFailed;
  }
  bytes.clear();
  if (data != nullptr && format == 8) bytes.assign(reinterpret_cast<const char*>(data), items);
  if (data != nullptr) XFree(data);
  // Larger than asked for: the rest stays, and the property is not deleted.
  if (after > 0) XDeleteProperty(display, window, property);
  return type == None ? Taken::kNothing : Taken::kText;
}

}  // namespace

X11ClipboardRead ReadX11Clipboard(unsigned long self, std::chrono::milliseconds patience,
                                  std::size_t longest) {
  X11ClipboardRead read;
  const DisplayConnection connection(XOpenDisplay(nullptr));
  Display* display = connection.get();
  if (display == nullptr) return read;
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(display, clipboard);
  if (owner == self) return read;
  read.readable = true;
  if (owner == None) return read;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom incremental = XInternAtom(display, "INCR", False);
  const Atom property = XInternAtom(display, "QUILLIX_CLIPBOARD", False);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);
  XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
  XFlush(display);
  XEvent event;
  std::string part;
  Atom type = None;
  if (!NextEvent(display, window, SelectionNotify, Clock::now() + patience, event) ||
      event.xselection.property == None ||
      TakeProperty(display, window, property, longest, part, type) != Taken::kText) {
    XDestroyWindow(display, window);
    return read;  // no owner that answers with text
  }
  std::string text;
  bool whole = true;
  if (type == incremental) {
    // A large text comes in parts, each announced by a new value of the
    // property; an empty part ends it. Each part may take `patience`, all of
    // them together a few times that. Parts beyond `longest` are read to
    // the end all the same: an owner left midway may give up the clipboard.
    whole = false;
    const Clock::time_point last = Clock::now() + kPartsPerPatience * patience;
    while (NextEvent(display, window, PropertyNotify, std::min(last, Clock::now() + patience),
                     event)) {
      if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) continue;
      const Taken taken = TakeProperty(display, window, property, longest, part, type);
      if (taken == Taken::kFailed) break;
      if (taken == Taken::kNothing) continue;  // announced before the announcement was taken
      if (part.empty()) {
        whole = true;
        break;
      }
      if (text.size() <= longest) text += part;
    }
    whole = whole || text.size() > longest;
  } else {
    text = std::move(part);
  }
  XDestroyWindow(display, window);
  if (text.size() > longest + 1) text.resize(longest + 1);
  // A text that stopped coming is not passed on in part: as SDL does when
  // an owner does not answer, it reads as an empty text.
  read.text = whole ? std::move(text) : std::string();
  return read;
}

}  // namespace quillix
