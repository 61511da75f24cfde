#pragma once

// The calculator as a screen reader presents it, free of any toolkit: the
// keys of the face in force with their spoken names, what their shifts do
// and where they are in the window; the display as a person reads it aloud;
// the annunciators shown; and the key that has the keyboard focus. The
// session keeps it current and tells one listener what changed, so every
// shell that speaks to assistive technology says the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "shell/face/layout.h"

namespace quillix {

// How a key is spoken: its name, and its f and g functions.
struct KeySpeech {
  std::string_view name;
  std::string_view f;
  std::string_view g;
};
// The key's spoken names (core/key_labels.h); empty for a cell that is no
// key.
KeySpeech SpeechOf(KeyCellId cell);
// "f: A, g: x squared"; empty for a key without shifted functions.
std::string ShiftedDescription(KeyCellId cell);

struct AccessibleKey {
  KeyCellId cell;
  std::string name;
  std::string description;
  Rect bounds;  // window pixels
  bool pressed = false;
  bool operator==(const AccessibleKey&) const = default;
};

struct AccessibleScreen {
  int layout = -1;
  std::vector<AccessibleKey> keys;  // in reading order
  std::string display;
  std::vector<std::string> annunciators;
  // Window pixels: the whole window, the display, the annunciator strip.
  Rect window;
  Rect displayBounds;
  Rect annunciatorBounds;
  std::optional<int> focus;  // index into keys while the focus ring is shown
  // The message the display shows, in words, or the session's own note
  // (the line beside the face); empty for none.
  std::string message;
};

// Where the face sits in the window.
struct FacePlacement {
  int layout = 0;
  int scale = 1;
  double zoom = 1.0;
  int offsetX = 0;
  int offsetY = 0;
  int windowWidth = 0;
  int windowHeight = 0;
};

// The keys of the layout's face in reading order, each once, with their
// bounds in window pixels.
std::vector<AccessibleKey> KeysInWindow(const FacePlacement& place);
// The display read aloud: "-1.5 times ten to the -5", "ERROR 4",
// "RUNNING" for as long as a program runs (not its blink).
std::string SpokenDisplay(const MachineState& m);
// Everything together; `focus` is the cell whose ring is shown, if any.
AccessibleScreen DescribeScreen(const MachineState& m, const FacePlacement& place,
                                std::optional<KeyCellId> focus);

// Keyboard focus moves: Tab and Shift+Tab step through the reading order and
// wrap around; the arrows step to the neighbour drawn in that direction.
enum class FocusMove { Next, Previous, Left, Right, Up, Down };
// The index of the key focus goes to from `from` (none: Next and the
// arrows start at the first key, Previous at the last).
int MoveFocusIndex(const std::vector<AccessibleKey>& keys, std::optional<int> from, FocusMove move);

// What changed between two descriptions.
struct AccessibleChanges {
  bool face = false;     // other keys: the buttons are replaced
  bool bounds = false;   // the same keys, or the window, at other places
  bool pressed = false;  // a key went down or up
  bool display = false;  // the display or its message in words
  bool annunciators = false;
  bool focus = false;
};

class AccessibilityListener {
 public:
  virtual ~AccessibilityListener() = default;
  // Called after `now` is in force; `before` is what was.
  virtual void Changed(const AccessibleScreen& before, const AccessibleScreen& now,
                       const AccessibleChanges& what) = 0;
};

class AccessibilityModel {
 public:
  const AccessibleScreen& Current() const { return current_; }
  void SetListener(AccessibilityListener* listener) { listener_ = listener; }
  bool HasListener() const { return listener_ != nullptr; }
  // Takes what the window shows now and tells the listener what changed.
  void Take(AccessibleScreen now);

 private:
  AccessibleScreen current_;
  AccessibilityListener* listener_ = nullptr;
};

}  // namespace quillix
