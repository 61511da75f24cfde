#include "shell/sdl/keyboard_shortcuts.h"

#include "core/keytable.h"
#include "core/prefix.h"
#include "keys/machine.h"

namespace quillix {
namespace {

// ON cancels a message, a run or a pending prefix; with nothing pending it
// closes the calculator, and after RCL g it is a special keystroke.
bool OnWouldOnlyCancel(const MachineState& m) {
  if (m.Mode.EntryState == kMessageShown) return true;
  if (m.Work.ProgramMode) return false;
  if (IsBusy(m)) return true;
  const int prefix = m.Mode.PrefixState;
  return prefix != kNoPrefix && prefix != kPrefixExponent && prefix != kPrefixRclG;
}

std::optional<KeyCellId> DigitKeyCell(SDL_Keycode code) {
  if (code >= SDLK_0 && code <= SDLK_9) return DigitCell(code - SDLK_0);
  if (code == SDLK_KP_0) return DigitCell(0);
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return DigitCell(code - SDLK_KP_1 + 1);
  return std::nullopt;
}

// Shifted keys of the common US layout: the keycode names the unshifted key.
std::optional<KeyCellId> ShiftedCell(SDL_Keycode code) {
  if (code == SDLK_EQUALS) return kAddCell;
  if (code == SDLK_8) return kMultiplyCell;
  return std::nullopt;
}

std::optional<KeyCellId> PlainCell(SDL_Keycode code) {
  switch (code) {
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return kPointCell;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return kAddCell;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return kSubtractCell;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
      return kMultiplyCell;
    case SDLK_SLASH:
    case SDLK_KP_DIVIDE:
      return kDivideCell;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kEnterCell;
    case SDLK_BACKSPACE:
      return kBackArrowCell;
    case SDLK_f:
      return kFCell;
    case SDLK_g:
      return kGCell;
    default:
      return DigitKeyCell(code);
  }
}

}  // namespace

std::optional<KeyCellId> ShortcutCell(const SDL_Keysym& key, const MachineState& m) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
  if (key.sym == SDLK_ESCAPE) {
    if (OnWouldOnlyCancel(m)) return kOnCell;
    return std::nullopt;
  }
  if (key.mod & KMOD_SHIFT) {
    const std::optional<KeyCellId> shifted = ShiftedCell(key.sym);
    if (shifted) return shifted;
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return std::nullopt;  // shifted digits are symbols
  }
  return PlainCell(key.sym);
}

}  // namespace quillix
