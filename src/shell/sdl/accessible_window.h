#pragma once

// The window on the desktop's accessibility bus (AT-SPI), through ATK and its
// bridge: the application, the window as a frame, the display and the
// annunciators as labels with text, and one push button per key of the face
// with a "click" action, all read from the session's accessibility model.
// Everything runs on the window's thread: GLib's main context is pumped from
// the SDL loop, and a click waits for the loop to hand it to the session.

#include <functional>
#include <memory>
#include <vector>

#include "core/state.h"
#include "shell/session.h"

namespace quillix {

class AccessibleWindow {
 public:
  // Where the window's client area is on the screen, for the extents.
  using WindowOrigin = std::function<Point()>;

  // Starts the bridge when the desktop has a session bus and the user has not
  // turned the bridge off (NO_AT_BRIDGE=1); nothing otherwise, at once and
  // without a word, so that the window starts as it always did.
  static std::unique_ptr<AccessibleWindow> Start(Session& session, WindowOrigin origin);
  virtual ~AccessibleWindow() = default;

  // Does what GLib has waiting (requests from the bus, replies, sends); true
  // when there was anything.
  virtual bool Pump() = 0;
  // The keys clicked through the bus since the last call, in order.
  virtual std::vector<KeyCellId> TakeClicks() = 0;
  // The window gained or lost the keyboard.
  virtual void SetActive(bool active) = 0;
};

}  // namespace quillix
