#pragma once

// The window's menu and its keyboard-shortcuts window: every command of the
// window with its chord. A command of the keyboard map is done by pressing
// its chord, so the menu and the keyboard take the same road to the session.

#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "shell/keyboard_map.h"

class QMenu;
class QWidget;

namespace quillix {

// The PC key of a chord as the keyboard map writes it ("Ctrl+Shift+C",
// "Ctrl++", "F1", "k"); nothing for a chord it cannot be.
std::optional<PcKey> ChordKey(std::string_view chord);

// One line of the menu: what it says, the chord that does the same (empty
// for none), and either that chord's press or an act of the window's own.
struct MenuLine {
  QString label;
  std::string_view chord;
  std::function<void()> act;  // the window's own; empty: the chord is pressed
  bool separatorBefore = false;
};

// What the window does of its own from the menu.
struct WindowActs {
  std::function<void()> openProgram;
  std::function<void()> saveProgram;
  std::function<void()> showMemory;
  std::function<void()> showKeystrokes;
  std::function<void()> showShortcuts;
  std::function<void()> about;
};

// The menu's lines, in order: the clipboard, program files, the memory
// window, the zoom and the turn, the shortcuts, help, about, quit.
std::vector<MenuLine> MenuLines(WindowActs acts);

// The menu, ready to pop up; `press` presses a chord.
QMenu* MakeMenu(QWidget* parent, const std::vector<MenuLine>& lines,
                const std::function<void(const PcKey&)>& press);

// A window listing every chord of the window and the PC key of every face
// key, with what each does.
void ShowShortcutsWindow(QWidget* parent);

// What a window command does, as the menu and the shortcuts window say it.
QString CommandLabel(WindowCommand command);

}  // namespace quillix
