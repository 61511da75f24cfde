#pragma once

// Batch keystroke sequences as text: each token (a key name, a hold, a wait, a pen tap) parsed
// into an action. What the keys do is not decided here.

#include <string>
#include <string_view>
#include <vector>

#include "keys/key_names.h"

namespace quillix {

// One step of a batch keystroke sequence.
struct BatchAction {
  // Down presses and keeps the key down until Up releases it; PenDown does
  // the same at a point, as Pen taps one.
  // Undo and Redo take a key press back and do it again; Copy and Paste
  // are the desktop's (Ctrl+C, Ctrl+V), the paste reading the clipboard's
  // text whole.
  enum class Kind { Tap, Hold, Wait, Pen, Down, PenDown, Up, Undo, Redo, Copy, Paste };
  Kind kind = Kind::Tap;
  int column = 0;
  int row = 0;
  int milliseconds = 0;
  // Pen, PenDown: a point of the emulated window in its client pixels.
  int x = 0;
  int y = 0;
  // The 1-based position of the token this action came from.
  int token = 0;
};

struct TokenError {
  std::string token;
  int position = 0;  // 1-based
  std::string reason;
};

// Turns a blank-separated sequence into actions. On the first bad token the
// result is empty and `error` says which token and why.
std::vector<BatchAction> ParseKeySequence(std::string_view sequence, TokenError& error, bool& ok);

// The token at a 1-based position of the sequence, for messages.
std::string TokenAt(std::string_view sequence, int position);

}  // namespace quillix
