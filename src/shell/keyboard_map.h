#pragma once

// The PC keyboard's road to the face: which physical key stands for which
// key of the calculator, and which key chords are commands of the window
// (copy, paste, zoom, turning, help). Free of any toolkit: the window turns
// its key events into PcKey first. What copy and paste do is in
// shell/desktop_clipboard.h.

#include <optional>
#include <span>
#include <string_view>

#include "core/state.h"

namespace quillix {

// A key as the window sees it: `name` is the character the key gives without
// Shift in lower case ("a", "7", ".", "+", "=") or one of "Enter", "Backspace",
// "Escape", "Space", "F1", "Tab", "Left", "Right", "Up", "Down". Keypad keys
// give the character they carry. Tab and the arrows move the keyboard focus
// on the face (the session's), not a key of this map.
struct PcKey {
  std::string_view name;
  bool ctrl = false;
  bool shift = false;
};

// One line of the keyboard map: a key chord and the key it presses.
struct KeyboardBinding {
  std::string_view chord;  // as the guide writes it: "q", "Ctrl+O", "Enter"
  Key key = Key::Divide;
};

// Every key appears once, in the keys' order, then the second chords.
std::span<const KeyboardBinding> KeyboardBindings();

enum class WindowCommand {
  Copy,
  Paste,
  CopyProgram,
  PasteProgram,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Turn,
  Help,
  Quit,
  Undo,
  Redo
};

struct CommandBinding {
  std::string_view chord;
  WindowCommand command;
};
std::span<const CommandBinding> CommandBindings();

// What a key does: press a face key, run a command, or nothing.
struct KeyAction {
  std::optional<KeyCellId> cell;
  std::optional<WindowCommand> command;
};

// Escape stands for ON only while ON would cancel something (a message, a
// run, a pending prefix); it never ends the calculator.
KeyAction ActionOf(const PcKey& key, const MachineState& m);

}  // namespace quillix
