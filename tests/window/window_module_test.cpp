// The real window on Qt's offscreen platform, driven by synthetic Qt
// events: pen taps at the keys' places, PC keys, resizes and the close.
#include <gtest/gtest.h>

#include <QApplication>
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
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"
#include "shell/face/layout.h"
#include "shell/qt/calculator_window.h"
#include "shell/window_settings.h"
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

}  // namespace
}  // namespace quillix
