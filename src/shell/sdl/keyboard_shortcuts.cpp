/*
 * Translates an SDL key press into a name with Ctrl and Shift flags for the keyboard map. PcKeyOf
 * first turns away Alt and system-key combinations, then NameOf tries shifted symbols, named keys,
 * the keypad and finally plain printable characters. An empty name means "no such key" at each
 * stage and becomes nullopt at the end.
 */
#include "shell/sdl/keyboard_shortcuts.h"

#include <string_view>

namespace quillix {
namespace {

// Every printable ASCII character, so a key's name can point into it.
constexpr std::string_view kPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

// The character must lie between ' ' and '~', since its distance from the blank is the index: 'A'
// gives 65 - 32 = 33.
std::string_view Character(char c) {
  return kPrintable.substr(static_cast<std::size_t>(c - ' '), 1);
}

std::string_view KeypadName(SDL_Keycode code) {
  // SDL numbers keypad 0 after keypad 9, so it cannot join the range below, where keypad 7 gives
  // '1' + 6 = '7'.
  if (code == SDLK_KP_0) return Character('0');
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
    return Character(static_cast<char>('1' + (code - SDLK_KP_1)));
  }
  switch (code) {
    case SDLK_KP_PERIOD:
      return ".";
    case SDLK_KP_PLUS:
      return "+";
    case SDLK_KP_MINUS:
      return "-";
    case SDLK_KP_MULTIPLY:
      return "*";
    case SDLK_KP_DIVIDE:
      return "/";
    case SDLK_KP_ENTER:
      return "Enter";
    default:
      return {};
  }
}

std::string_view NamedKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
      return "Enter";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_SPACE:
      return "Space";
    case SDLK_F1:
      return "F1";
    case SDLK_TAB:
      return "Tab";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    default:
      return KeypadName(code);
  }
}

std::string_view NameOf(const SDL_Keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  if (shift && key.sym == SDLK_EQUALS) return "+";
  // This must stay ahead of the digit rule below, which would give Shift+8 no name.
  if (shift && key.sym == SDLK_8) return "*";
  if (shift && key.sym >= SDLK_0 && key.sym <= SDLK_9) return {};  // shifted digits are symbols
  const std::string_view named = NamedKey(key.sym);
  if (!named.empty()) return named;
  // SDL reports letters by their unshifted code, so Shift+A is still named "a" and only the Shift
  // flag tells them apart.
  if (key.sym > ' ' && key.sym <= '~') return Character(static_cast<char>(key.sym));
  return {};
}

}  // namespace

std::optional<PcKey> PcKeyOf(const SDL_Keysym& key) {
  if (key.mod & (KMOD_ALT | KMOD_GUI)) return std::nullopt;
  const std::string_view name = NameOf(key);
  if (name.empty()) return std::nullopt;
  return PcKey{name, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_SHIFT) != 0};
}

}  // namespace quillix
