/*
 * Turns a Qt key code and its modifiers into a key name with Ctrl and Shift flags. Named keys are
 * tried first, then printable ASCII; a key that is neither gives nothing.
 */
#include "shell/qt/key_names.h"

#include <string_view>

namespace quillix {
namespace {

// Every printable ASCII character, so a key's name can point into it.
constexpr std::string_view kPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

// Needs c from space to '~', the table's range. The view points into static storage, so it never
// dangles.
std::string_view Character(int c) {
  return kPrintable.substr(static_cast<std::size_t>(c - ' '), 1);
}

std::string_view NamedKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:  // the keypad's
      return "Enter";
    case Qt::Key_Backspace:
      return "Backspace";
    case Qt::Key_Escape:
      return "Escape";
    case Qt::Key_Space:
      return "Space";
    case Qt::Key_F1:
      return "F1";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab, Shift given apart
      return "Tab";
    case Qt::Key_Left:
      return "Left";
    case Qt::Key_Right:
      return "Right";
    case Qt::Key_Up:
      return "Up";
    case Qt::Key_Down:
      return "Down";
    default:
      return {};
  }
}

}  // namespace

std::optional<PcKey> PcKeyOf(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  std::string_view name = NamedKey(key);
  // Qt's codes for these keys equal their ASCII values. Space is left out because NamedKey has
  // already named it.
  if (name.empty() && key > ' ' && key <= '~') {
    // 'A' (65) becomes 'a' (97), with or without Shift.
    name = Character(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
  }
  if (name.empty()) return std::nullopt;
  return PcKey{name, (modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0};
}

}  // namespace quillix
