/*
 * Builds the window's popup menu and the dialog that lists its chords. MenuLines gives each entry
 * either a callback of the window's own or a command's chord from the binding table, and MakeMenu
 * turns the lines into actions: a callback runs directly, while a chord goes through ChordKey and
 * the resulting key is handed to `press`. The shortcuts dialog reads the same command bindings, so
 * a changed binding shows in both places. Nothing is kept between calls, and the key names
 * ChordKey gives point into constant text.
 */
#include "shell/qt/window_menu.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "shell/accessibility.h"
#include "shell/window_commands.h"

namespace quillix {
namespace {

// Every printable ASCII character in lower case where it is a letter, so
// that a key's name can point into it.
constexpr std::string_view kLowerPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@abcdefghijklmnopqrstuvwxyz[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

constexpr std::string_view kCtrl = "Ctrl+";
constexpr std::string_view kShift = "Shift+";

// The first binding in the table wins, so a command bound to several chords shows and presses the
// one listed first. A command without a binding gets an empty chord, and MakeMenu then adds its
// entry with nothing connected to it.
std::string_view ChordOf(WindowCommand command) {
  for (const CommandBinding& b : CommandBindings()) {
    if (b.command == command) return b.chord;
  }
  return {};
}

}  // namespace

// Ctrl is read before Shift and in no other order: "Shift+Ctrl+C" leaves "Ctrl+C" once Shift is
// taken off, which matches no name and gives nothing. The key's name never points into `chord`, so
// the caller's text need not outlive the call.
std::optional<PcKey> ChordKey(std::string_view chord) {
  PcKey key;
  // "Ctrl++" is Ctrl and the plus key: the last character is never a joiner.
  while (chord.size() > kCtrl.size() && chord.starts_with(kCtrl)) {
    key.ctrl = true;
    chord.remove_prefix(kCtrl.size());
  }
  if (chord.size() > kShift.size() && chord.starts_with(kShift)) {
    key.shift = true;
    chord.remove_prefix(kShift.size());
  }
  // Only a chord that came in empty is empty here, since the size tests above never strip the last
  // character.
  if (chord.empty()) return std::nullopt;
  if (chord.size() == 1) {
    const char c = chord.front();
    // Keeps the index below within the table, which covers the characters from space to tilde.
    if (c < ' ' || c > '~') return std::nullopt;
    // For "Ctrl+Shift+C" the remaining 'C' is 67, less 32 for the space gives index 35, where the
    // table holds 'c'. Shift is told by its flag alone, not by the letter's case.
    key.name = kLowerPrintable.substr(static_cast<std::size_t>(c - ' '), 1);
    return key;
  }
  // "F1", "Enter": the names of the map itself.
  static constexpr std::string_view kNamed[] = {"Enter", "Backspace", "Escape", "Space", "F1",
                                                "Tab",   "Left",      "Right",  "Up",    "Down"};
  // The match is whole and case-sensitive. A binding that uses another named key needs its name in
  // this list, or its menu entry does nothing.
  for (const std::string_view name : kNamed) {
    if (chord == name) {
      key.name = name;
      return key;
    }
  }
  return std::nullopt;
}

QString CommandLabel(WindowCommand command) {
  const std::string_view name = CommandName(command);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::vector<MenuLine> MenuLines(WindowActs acts) {
  // Leaves `act` empty, which is how MakeMenu knows to press the chord instead.
  auto command = [](WindowCommand c, bool separator = false) {
    return MenuLine{CommandLabel(c), ChordOf(c), {}, separator};
  };
  return {
      command(WindowCommand::Undo),
      command(WindowCommand::Redo),
      command(WindowCommand::Copy, true),
      command(WindowCommand::Paste),
      command(WindowCommand::CopyProgram),
      command(WindowCommand::PasteProgram),
      MenuLine{QStringLiteral("Open a program file…"), {}, std::move(acts.openProgram), true},
      MenuLine{QStringLiteral("Save the program as a file…"), {}, std::move(acts.saveProgram)},
      // The MEM key's chord opens it too.
      MenuLine{QStringLiteral("Memory window"), "k", std::move(acts.showMemory), true},
      MenuLine{QStringLiteral("Special keystrokes page"), {}, std::move(acts.showKeystrokes)},
      command(WindowCommand::ZoomIn, true),
      command(WindowCommand::ZoomOut),
      command(WindowCommand::ZoomReset),
      command(WindowCommand::Turn),
      MenuLine{QStringLiteral("Keyboard shortcuts"), {}, std::move(acts.showShortcuts), true},
      command(WindowCommand::Help),
      MenuLine{QStringLiteral("About Quillix"), {}, std::move(acts.about)},
      command(WindowCommand::Quit, true),
  };
}

QMenu* MakeMenu(QWidget* parent, const std::vector<MenuLine>& lines,
                const std::function<void(const PcKey&)>& press) {
  auto* menu = new QMenu(parent);
  for (const MenuLine& line : lines) {
    if (line.separatorBefore) menu->addSeparator();
    // The chord is shown after a tab, as menus show shortcuts; it is not
    // made a shortcut of Qt's: the keyboard map alone decides what keys do.
    QString text = line.label;
    if (!line.chord.empty()) text += '\t' + QString::fromUtf8(line.chord.data(), line.chord.size());
    QAction* action = menu->addAction(text);
    // A callback takes precedence over the chord: the memory window's line has both, and there the
    // "k" is only shown.
    if (line.act) {
      QObject::connect(action, &QAction::triggered, menu, line.act);
    } else if (const std::optional<PcKey> key = ChordKey(line.chord)) {
      // The key and `press` are copied into the connection, so `lines` may be gone when the entry
      // is chosen. With `menu` as the context, the connection ends with the menu.
      QObject::connect(action, &QAction::triggered, menu, [press, key = *key] { press(key); });
    }
  }
  return menu;
}

// Blocks in exec() until the user dismisses the dialog. The dialog lives on the stack and owns the
// table, the buttons and the layout, so they go with it on return.
void ShowShortcutsWindow(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Quillix: keyboard shortcuts"));
  auto* table = new QTableWidget(&dialog);
  table->setColumnCount(2);
  table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Does")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  auto add = [table](std::string_view chord, const QString& does) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(chord.data(), chord.size())));
    table->setItem(row, 1, new QTableWidgetItem(does));
  };
  for (const CommandBinding& b : CommandBindings()) add(b.chord, CommandLabel(b.command));
  add(kMenuChords, QStringLiteral("The menu"));
  add("Tab, Shift+Tab, arrows", QStringLiteral("Move the focus ring from key to key"));
  for (const KeyboardBinding& b : KeyboardBindings()) {
    const std::string_view name = SpeechOf(CellOf(b.key)).name;
    add(b.chord, QStringLiteral("The key ") + QString::fromUtf8(name.data(), name.size()));
  }
  // Sizes are fitted once all rows are in, as the dialog's own size is worked out from them below.
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(table);
  layout->addWidget(buttons);
  // Wide enough for both columns whole, as tall as half the table's rows.
  const int width = table->horizontalHeader()->length() +
                    table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth() +
                    layout->contentsMargins().left() + layout->contentsMargins().right();
  // Rows 800 pixels high in total ask for 800 / 2 + 120 = 520; from 1040 on, the height stays at
  // 640 and the table scrolls.
  dialog.resize(width, std::min(640, table->verticalHeader()->length() / 2 + 120));
  dialog.exec();
}

}  // namespace quillix
