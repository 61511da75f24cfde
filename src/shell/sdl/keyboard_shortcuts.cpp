#include "shell/sdl/keyboard_shortcuts.h"

#include "core/machine.h"
#include "core/prefix.h"

namespace quillix {
namespace {

constexpr KeyCellId kDigitCells[10] = {{3, 3}, {3, 2}, {2, 2}, {1, 2}, {3, 1},
                                       {2, 1}, {1, 1}, {3, 0}, {2, 0}, {1, 0}};
constexpr KeyCellId kDivide{0, 0};
constexpr KeyCellId kMultiply{0, 1};
constexpr KeyCellId kSubtract{0, 2};
constexpr KeyCellId kAdd{0, 3};
constexpr KeyCellId kPoint{2, 3};
constexpr KeyCellId kEnter{4, 2};
constexpr KeyCellId kBackArrow{5, 2};
constexpr KeyCellId kF{8, 3};
constexpr KeyCellId kG{7, 3};
constexpr KeyCellId kOn{9, 3};

// ON cancels a message, a run or a pending prefix; with nothing pending it
// closes the calculator, and after RCL g it is a special keystroke.
bool OnWouldOnlyCancel(const MachineState& m) {
  if (m.Mode.EntryState == kMessageShown) return true;
  if (m.Work.ProgramMode) return false;
  if (IsBusy(m)) return true;
  const int prefix = m.Mode.PrefixState;
  return prefix != kNoPrefix && prefix != kPrefixExponent && prefix != kPrefixRclG;
}

std::optional<KeyCellId> DigitCell(SDL_Keycode code) {
  if (code >= SDLK_0 && code <= SDLK_9) return kDigitCells[code - SDLK_0];
  if (code == SDLK_KP_0) return kDigitCells[0];
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return kDigitCells[code - SDLK_KP_1 + 1];
  return std::nullopt;
}

// Shifted keys of the common US layout: the keycode names the unshifted key.
std::optional<KeyCellId> ShiftedCell(SDL_Keycode code) {
  if (code == SDLK_EQUALS) return kAdd;
  if (code == SDLK_8) return kMultiply;
  return std::nullopt;
}

std::optional<KeyCellId> PlainCell(SDL_Keycode code) {
  switch (code) {
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return kPoint;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return kAdd;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return kSubtract;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
      return kMultiply;
    case SDLK_SLASH:
    case SDLK_KP_DIVIDE:
      return kDivide;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kEnter;
    case SDLK_BACKSPACE:
      return kBackArrow;
    case SDLK_f:
      return kF;
    case SDLK_g:
      return kG;
    default:
      return DigitCell(code);
  }
}

}  // namespace

std::optional<KeyCellId> ShortcutCell(const SDL_Keysym& key, const MachineState& m) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
  if (key.sym == SDLK_ESCAPE) {
    if (OnWouldOnlyCancel(m)) return kOn;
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
