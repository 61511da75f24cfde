// The real window on Qt's offscreen platform, driven by synthetic Qt
// events: pen taps at the keys' places, PC keys, resizes and the close.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "core/keytable.h"
#include "core/statefile.h"
#include "keys/program_link.h"
#include "keys/program_listing.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"
#include "shell/face/layout.h"
#include "shell/qt/calculator_window.h"
#include "shell/qt/face_widget.h"
#include "shell/qt/key_names.h"
#include "shell/qt/window_menu.h"
#include "shell/qt/window_settings.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

// One thing done to the window, in the order given.
using Event = std::function<void(QWidget&)>;

// The calculator's window among the application's.
QWidget* CalculatorWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowTitle() == "Quillix" && w->isVisible()) return w;
  }
  return nullptr;
}

class WindowModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home.Path() / "run").c_str(), 1);
    std::filesystem::create_directories(home.Path() / "run");
    std::filesystem::permissions(home.Path() / "run", std::filesystem::perms::owner_all);
    options.stateFile = home.Path() / "state";
    options.zoom = 1.0;
  }

  // Runs the window with these events given once its loop runs, each after
  // what the one before queued, ending with a close.
  int RunWith(std::vector<Event> events, std::function<void()> first = {}) {
    options.started = [&events, first] {
      if (first) first();
      QTimer::singleShot(0, [&events] {
        QWidget* window = CalculatorWindow();
        ASSERT_NE(window, nullptr);
        for (Event& e : events) {
          e(*window);
          QCoreApplication::processEvents();
        }
        window->close();
      });
    };
    return RunCalculatorWindow(options);
  }

  // The saved machine, read back by a batch session.
  std::string SavedDisplay() {
    BatchSession batch;
    batch.SessionOf().Start(options.stateFile);
    return DisplayLine(batch.Machine());
  }

  static Event Button(bool down, int x, int y) {
    return [down, x, y](QWidget& w) {
      if (down) {
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
      } else {
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
      }
    };
  }
  // A tap at the middle of the cell's key on the portrait face at zoom 1.
  static void Tap(std::vector<Event>& events, KeyCellId cell) {
    const Rect r = KeyGeometry(kLayoutPortrait, cell)->rect.Scaled(kDefaultScreen.scale);
    const int x = r.x + r.w / 2;
    const int y = r.y + r.h / 2;
    events.push_back(Button(true, x, y));
    events.push_back(Button(false, x, y));
  }
  static Event Key(bool down, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [down, key, modifiers](QWidget& w) {
      if (down) {
        QTest::keyPress(&w, key, modifiers);
      } else {
        QTest::keyRelease(&w, key, modifiers);
      }
    };
  }

  testing::TemporaryDirectory home;
  WindowOptions options;
};

TEST_F(WindowModuleTest, TapsComputeAndTheCloseSaves) {
  std::vector<Event> events;
  Tap(events, DigitCell(2));
  Tap(events, kEnterCell);
  Tap(events, DigitCell(3));
  Tap(events, kAddCell);
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "5.0000");
}

TEST_F(WindowModuleTest, OverlappingKeysAreAllTyped) {
  std::vector<Event> events = {Key(true, Qt::Key_1),      Key(true, Qt::Key_2),
                               Key(false, Qt::Key_1),     Key(true, Qt::Key_3),
                               Key(false, Qt::Key_2),     Key(true, Qt::Key_4),
                               Key(false, Qt::Key_3),     Key(false, Qt::Key_4),
                               Key(true, Qt::Key_Return), Key(false, Qt::Key_Return)};
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "1,234.0000");
}

// The keyboard alone: Tab and the arrows bring the ring to 7, Enter and
// Space press it; with the ring hidden by Escape, Enter is ENTER again.
TEST_F(WindowModuleTest, TheFocusRingIsMovedAndPressedFromTheKeyboard) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } kTyped[] = {{Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_Down, Qt::NoModifier},
                {Qt::Key_Down, Qt::NoModifier},   {Qt::Key_Right, Qt::NoModifier},
                {Qt::Key_Right, Qt::NoModifier},  {Qt::Key_Right, Qt::NoModifier},
                {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier},
                {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier},
                {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Plus, Qt::KeypadModifier}};
  std::vector<Event> events;
  for (const auto& typed : kTyped) {
    events.push_back(Key(true, typed.key, typed.modifiers));
    events.push_back(Key(false, typed.key, typed.modifiers));
  }
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "14.0000");  // 7 ENTER 7 +
}

TEST_F(WindowModuleTest, ALandscapeWindowShowsTheLandscapeFaceAndIsRemembered) {
  std::vector<Event> events = {[](QWidget& w) { w.resize(640, 428); }};
  // 7 on the landscape face.
  const Rect r = KeyGeometry(kLayoutLandscape, DigitCell(7))->rect.Scaled(2);
  events.push_back(Button(true, r.x + r.w / 2, r.y + r.h / 2));
  events.push_back(Button(false, r.x + r.w / 2, r.y + r.h / 2));
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "7.0000");
  const WindowSettings settings = LoadWindowSettings(home.Path() / "config" / "quillix" / "window");
  EXPECT_TRUE(settings.turned);
  EXPECT_EQ(settings.zoom, 1.0);
}

TEST_F(WindowModuleTest, AFailedSaveEndsWithStatusFour) {
  const std::filesystem::path folder = home.Path() / "gone";
  std::filesystem::create_directories(folder);
  options.stateFile = folder / "state";
  std::vector<Event> events;
  Tap(events, DigitCell(9));
  // The folder becomes a plain file once the start has written the state:
  // the save at the end cannot be made, even by root.
  EXPECT_EQ(RunWith(events,
                    [&] {
                      std::filesystem::remove_all(folder);
                      std::ofstream(folder) << "not a folder";
                    }),
            4);
}

// One press per finger: a second finger down releases the first's key
// (which acts), and each finger's lift releases only its own.
TEST_F(WindowModuleTest, EachFingerPressesItsOwnKey) {
  static QPointingDevice* screen = QTest::createTouchDevice();
  auto middle = [](KeyCellId cell) {
    const Rect r = KeyGeometry(kLayoutPortrait, cell)->rect.Scaled(kDefaultScreen.scale);
    return QPoint(r.x + r.w / 2, r.y + r.h / 2);
  };
  const QPoint two = middle(DigitCell(2));
  const QPoint three = middle(DigitCell(3));
  std::vector<Event> events = {
      [&](QWidget& w) { QTest::touchEvent(&w, screen).press(0, two); },
      [&](QWidget& w) { QTest::touchEvent(&w, screen).stationary(0).press(1, three); },
      [&](QWidget& w) { QTest::touchEvent(&w, screen).release(0, two).stationary(1); },
      [&](QWidget& w) { QTest::touchEvent(&w, screen).release(1, three); }};
  ASSERT_EQ(RunWith(events), 0);
  EXPECT_EQ(SavedDisplay(), "23.0000");  // both keys typed, in order
}

TEST(WindowKeys, QtKeysGetTheKeyboardMapsNames) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    std::optional<std::string_view> name;
    bool ctrl;
    bool shift;
  } kCases[] = {
      {Qt::Key_A, Qt::ShiftModifier, "a", false, true},
      {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "c", true, true},
      {Qt::Key_Plus, Qt::KeypadModifier, "+", false, false},
      {Qt::Key_7, Qt::KeypadModifier, "7", false, false},
      {Qt::Key_Enter, Qt::KeypadModifier, "Enter", false, false},
      {Qt::Key_Backtab, Qt::ShiftModifier, "Tab", false, true},
      {Qt::Key_Space, Qt::NoModifier, "Space", false, false},
      {Qt::Key_Q, Qt::AltModifier, std::nullopt, false, false},
      {Qt::Key_F10, Qt::NoModifier, std::nullopt, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    const std::optional<PcKey> key = PcKeyOf(c.key, c.modifiers);
    ASSERT_EQ(key.has_value(), c.name.has_value());
    if (!key) continue;
    EXPECT_EQ(key->name, *c.name);
    EXPECT_EQ(key->ctrl, c.ctrl);
    EXPECT_EQ(key->shift, c.shift);
  }
}

TEST(WindowKeys, EveryChordOfTheMapIsAKeyAgain) {
  for (const CommandBinding& b : CommandBindings()) {
    SCOPED_TRACE(b.chord);
    const std::optional<PcKey> key = ChordKey(b.chord);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ctrl, b.chord.starts_with("Ctrl+"));
    EXPECT_EQ(key->shift, b.chord.find("Shift+") != std::string_view::npos);
    // The chord's key acts as the command: the map itself says so.
    BatchSession batch;
    EXPECT_EQ(ActionOf(*key, batch.Machine()).command, b.command);
  }
  EXPECT_FALSE(ChordKey(""));
  EXPECT_FALSE(ChordKey("Ctrl+"));
}

// The menu has every command of the window, each with its chord, and its
// lines take the keyboard's road: Copy X puts X on the clipboard.
TEST_F(WindowModuleTest, TheMenuHasEveryCommandAndDoesIt) {
  std::vector<QString> texts;
  std::vector<Event> events = {Key(true, Qt::Key_4), Key(false, Qt::Key_4), Key(true, Qt::Key_2),
                               Key(false, Qt::Key_2), [&](QWidget& w) {
                                 static_cast<FaceWidget&>(w).OpenMenu(w.mapToGlobal(QPoint(5, 5)));
                                 QMenu* menu = w.findChild<QMenu*>();
                                 ASSERT_NE(menu, nullptr);
                                 for (QAction* a : menu->actions()) texts.push_back(a->text());
                                 for (QAction* a : menu->actions()) {
                                   if (a->text().startsWith("Copy X")) a->trigger();
                                 }
                                 menu->close();
                               }};
  ASSERT_EQ(RunWith(events), 0);
  for (const CommandBinding& b : CommandBindings()) {
    const QString line = CommandLabel(b.command) + "\t" + QString::fromUtf8(b.chord.data());
    bool found = false;
    for (const QString& t : texts) found = found || t == line;
    // A command with two chords shows the first.
    if (b.chord != "Ctrl+=") {
      EXPECT_TRUE(found) << line.toStdString();
    }
  }
  EXPECT_EQ(SavedDisplay(), "42.0000");
}

// Undo and redo reach the session from the window's keyboard and its menu.
// Each run starts from what the one before saved.
TEST_F(WindowModuleTest, CtrlZCtrlShiftZAndTheMenuUndoAndRedoKeyPresses) {
  const auto typed = [](std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers mods = {}) {
    std::vector<Event> events;
    for (const Qt::Key k : keys) {
      events.push_back(Key(true, k, mods));
      events.push_back(Key(false, k, mods));
    }
    return events;
  };
  const auto then = [](std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Event menuUndo = [](QWidget& w) {
    static_cast<FaceWidget&>(w).OpenMenu(w.mapToGlobal(QPoint(5, 5)));
    QMenu* menu = w.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->text().startsWith("Undo\t")) a->trigger();
    }
    menu->close();
  };
  // 2 ENTER 3 + 5.0000, undone: 3 is being keyed again, kept as X.
  ASSERT_EQ(RunWith(then(typed({Qt::Key_2, Qt::Key_Return, Qt::Key_3, Qt::Key_Plus}),
                         typed({Qt::Key_Z}, Qt::ControlModifier))),
            0);
  EXPECT_EQ(SavedDisplay(), "3.0000");
  // + undone and redone.
  ASSERT_EQ(RunWith(then(then(typed({Qt::Key_Plus}), typed({Qt::Key_Z}, Qt::ControlModifier)),
                         typed({Qt::Key_Z}, Qt::ControlModifier | Qt::ShiftModifier))),
            0);
  EXPECT_EQ(SavedDisplay(), "5.0000");
  // 4 x 20.0000, undone from the menu: 4 is being keyed again.
  ASSERT_EQ(RunWith(then(typed({Qt::Key_4, Qt::Key_Asterisk}), {menuUndo})), 0);
  EXPECT_EQ(SavedDisplay(), "4.0000");
}

// What a screen reader reads of the tree (its events need a desktop's bus:
// the Xvfb and Orca tests hear them): the face's frame with a button per
// key and the labels; a press through the bus types the key, the display
// and the notification read the value; Tab gives a key the focus.
TEST_F(WindowModuleTest, AScreenReaderFindsTheKeysReadsValuesAndFollowsTheFocus) {
  int children = 0;
  QString firstName, displayAfter, noticeAfter, focused;
  QAccessible::Role role = QAccessible::NoRole;
  QAccessible::Role last = QAccessible::NoRole;
  auto frameOf = [](QWidget& w) { return QAccessible::queryAccessibleInterface(&w); };
  std::vector<Event> steps = {
      [&](QWidget& w) {
        QAccessibleInterface* frame = frameOf(w);
        ASSERT_NE(frame, nullptr);
        role = frame->role();
        children = frame->childCount();
        ASSERT_GT(children, 0);
        firstName = frame->child(0)->text(QAccessible::Name);
        last = frame->child(children - 1)->role();
        for (int i = 0; i < children; ++i) {
          QAccessibleInterface* key = frame->child(i);
          if (key->role() == QAccessible::Button && key->text(QAccessible::Name) == "7") {
            key->actionInterface()->doAction(key->actionInterface()->actionNames().front());
          }
        }
      },
      [&](QWidget& w) {
        QAccessibleInterface* frame = frameOf(w);
        for (int i = 0; i < frame->childCount(); ++i) {
          QAccessibleInterface* child = frame->child(i);
          if (child->text(QAccessible::Description) == "display") {
            displayAfter = child->text(QAccessible::Name);
          }
          if (child->role() == QAccessible::Notification) {
            noticeAfter = child->text(QAccessible::Name);
          }
        }
      },
      Key(true, Qt::Key_Tab), Key(false, Qt::Key_Tab),
      [&](QWidget& w) {
        QAccessibleInterface* key = frameOf(w)->focusChild();
        ASSERT_NE(key, nullptr);
        focused = key->text(QAccessible::Name);
      }};
  ASSERT_EQ(RunWith(steps), 0);
  EXPECT_EQ(role, QAccessible::Window);
  EXPECT_EQ(children, FaceKeyCount(kLayoutPortrait) + 3);  // display, annunciators, notice
  EXPECT_EQ(last, QAccessible::Notification);
  EXPECT_FALSE(firstName.isEmpty());
  EXPECT_EQ(displayAfter, "7");
  EXPECT_EQ(noticeAfter, "7");
  EXPECT_EQ(focused, firstName);
  EXPECT_EQ(SavedDisplay(), "7.0000");
}

// A listing dropped on the face becomes the program; dropped on a program
// that is there, it waits for the user's yes, and with nobody to ask (no
// screen) the program stays.
TEST_F(WindowModuleTest, ADroppedListingLoadsAndNeverReplacesUnasked) {
  const std::filesystem::path first = home.Path() / "first.txt";
  const std::filesystem::path second = home.Path() / "second.txt";
  std::ofstream(first) << "2\n3\n+\n";
  std::ofstream(second) << "9\n";
  auto drop = [](const std::filesystem::path& file) {
    return [file](QWidget& w) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &enter);
      ASSERT_TRUE(enter.isAccepted());
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &dropped);
      QCoreApplication::processEvents();
    };
  };
  ASSERT_EQ(RunWith({drop(first)}), 0);
  BatchSession loaded;
  loaded.SessionOf().Start(options.stateFile);
  const std::string listing = ProgramListing(loaded.Machine());
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;

  ASSERT_EQ(RunWith({drop(second)}), 0);
  BatchSession kept;
  kept.SessionOf().Start(options.stateFile);
  EXPECT_EQ(ProgramListing(kept.Machine()), listing);
}

// A program link dropped on the face, as the address a browser drags or as
// its text, loads as a listing file does: at once into an empty memory, and
// never over a program unasked.
TEST_F(WindowModuleTest, ADroppedProgramLinkLoadsAndNeverReplacesUnasked) {
  const std::string base = "https://quillix.example/#";
  const std::string first = base + ProgramLinkFragment("2\n3\n+\n");
  const std::string second = base + ProgramLinkFragment("9\n");
  for (const bool asAddress : {true, false}) {
    SCOPED_TRACE(asAddress ? "an address" : "text");
    std::filesystem::remove(*options.stateFile);
    auto drop = [asAddress](const std::string& link) {
      return [link, asAddress](QWidget& w) {
        QMimeData data;
        if (asAddress) {
          data.setUrls({QUrl(QString::fromStdString(link))});
        } else {
          data.setText(QString::fromStdString(link));
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &dropped);
        QCoreApplication::processEvents();
      };
    };
    ASSERT_EQ(RunWith({drop(first)}), 0);
    BatchSession loaded;
    loaded.SessionOf().Start(options.stateFile);
    const std::string listing = ProgramListing(loaded.Machine());
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;

    ASSERT_EQ(RunWith({drop(second)}), 0);
    BatchSession kept;
    kept.SessionOf().Start(options.stateFile);
    EXPECT_EQ(ProgramListing(kept.Machine()), listing);
  }
}

// Text that is no program link is no drop.
TEST_F(WindowModuleTest, DroppedTextThatIsNoProgramLinkIsRefused) {
  ASSERT_EQ(RunWith({[](QWidget& w) {
              QMimeData data;
              data.setText(QStringLiteral("2 3 +"));
              QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                    Qt::NoModifier);
              QCoreApplication::sendEvent(&w, &enter);
              EXPECT_FALSE(enter.isAccepted());
            }}),
            0);
}

}  // namespace
}  // namespace quillix
