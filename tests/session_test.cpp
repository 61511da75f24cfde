// The session that every shell drives: pen and key events in window pixels,
// timer ticks and resizes, checked against the machine and a recording
// canvas.
#include "shell/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "core/keytable.h"
#include "core/messages.h"
#include "core/screens.h"
#include "core/state_codec.h"
#include "core/state_lock.h"
#include "core/statefile.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/report.h"
#include "shell/face/key_at_point.h"
#include "recording_canvas.h"
#include "shell/face/zoom.h"
#include "temporary_directory.h"

namespace quillix {
namespace {

constexpr KeyCellId kSqrtCell{9, 0};
constexpr KeyCellId kRunStopCell{9, 2};
constexpr KeyCellId kGsbCell{8, 2};
constexpr KeyCellId kSstCell{9, 1};

class SessionTest : public ::testing::Test {
 protected:
  explicit SessionTest(Screen screen = kDefaultScreen) : session(platform, screen) {
    session.SetCanvasFactory([this](int, int, double zoom) {
      auto made = std::make_unique<RecordingCanvas>(zoom);
      canvas = made.get();
      return made;
    });
    session.StartWithoutFile();
  }

  MachineState& M() { return session.Machine(); }
  std::string Display() { return DisplayLine(M()); }

  // The window pixel at the middle of a key of the current face.
  Point Middle(KeyCellId cell) {
    const std::optional<KeyPlace> place = KeyGeometry(session.Layout(), cell);
    EXPECT_TRUE(place) << cell.column << "," << cell.row;
    if (!place) return {};
    const Rect r = place->rect.Scaled(session.ScreenOf().scale);
    const WindowSize face = session.WindowSizeAt(session.Zoom());
    const double zoom = session.Zoom();
    const int offsetX = (window.width - face.width) / 2;
    const int offsetY = (window.height - face.height) / 2;
    return {offsetX + static_cast<int>((r.x + r.w / 2.0) * zoom),
            offsetY + static_cast<int>((r.y + r.h / 2.0) * zoom)};
  }
  Update Resize(int width, int height) {
    window = {width, height};
    return session.Resize(width, height);
  }
  void Tap(KeyCellId cell) {
    const Point p = Middle(cell);
    session.PenDown(p.x, p.y);
    session.PenUp();
  }
  void Tap(int digit) { Tap(DigitCell(digit)); }
  void Type(const char* name, int keyId) { session.KeyDown(PcKey{name}, keyId); }
  // Lets virtual time pass with the machine locked, as batch mode does.
  void Wait(int milliseconds) {
    session.FireTimers(
        [&](const Session::TimerTick& tick) { platform.Advance(milliseconds, tick); });
  }
  void WaitForRun() {
    for (int i = 0; i < 1000; ++i) {
      {
        const auto lock = session.Lock();
        if (!M().Work.WorkerActive) return;
      }
      WaitForWorkerEnd(M());
    }
  }
  // Program mode (g P/R), LBL A (f SST √x), the steps, RTN (g GSB), run
  // mode again.
  void KeyProgram(std::initializer_list<KeyCellId> steps) {
    for (KeyCellId key : {kGCell, kRunStopCell, kFCell, kSstCell, kSqrtCell}) Tap(key);
    for (KeyCellId key : steps) Tap(key);
    for (KeyCellId key : {kGCell, kGsbCell, kGCell, kRunStopCell}) Tap(key);
  }
  void RunA() {
    Tap(kGsbCell);
    Tap(kSqrtCell);
  }

  HeadlessPlatform platform;
  Session session;
  RecordingCanvas* canvas = nullptr;
  WindowSize window;
};

TEST_F(SessionTest, TappedKeysCompute) {
  Resize(480, 588);
  Tap(2);
  Tap(kEnterCell);
  Tap(3);
  Tap(kAddCell);
  EXPECT_EQ(Display(), "5.0000");
}

TEST_F(SessionTest, AMissDrawsAndChangesNothingAndItsPenUpDoesNothing) {
  Resize(480, 588);
  Tap(4);
  canvas->Clear();
  const Update down = session.PenDown(1, 1);  // the face's edge, no key
  EXPECT_FALSE(down.repaint);
  EXPECT_TRUE(canvas->calls.empty());
  const Update up = session.PenUp();
  EXPECT_FALSE(up.repaint);
  EXPECT_TRUE(canvas->calls.empty());
  EXPECT_EQ(Display(), "4");
}

TEST_F(SessionTest, ThePressedKeyActsWhereverThePenIsLifted) {
  Resize(480, 588);
  Tap(9);
  const Point p = Middle(kSqrtCell);
  session.PenDown(p.x, p.y);
  // The pen moves off the key (the shells send no position with the lift).
  session.PenUp();
  EXPECT_EQ(Display(), "3.0000");
}

TEST_F(SessionTest, AShownMessageSwallowsTheNextKey) {
  Resize(480, 588);
  Tap(0);
  Tap(kDivideCell);  // 0 / 0: "ERROR 0"
  ASSERT_EQ(M().Mode.EntryState, kMessageShown);
  Tap(9);
  EXPECT_NE(M().Mode.EntryState, kMessageShown);
  EXPECT_EQ(M().X.re, 0.0);  // the 9 was not keyed
  Tap(9);
  EXPECT_EQ(Display(), "9");
}

TEST_F(SessionTest, InProgramModeNoKeyDownHandlerRuns) {
  Resize(480, 588);
  Tap(kGCell);
  Tap(kRunStopCell);  // program mode
  ASSERT_TRUE(M().Work.ProgramMode);
  Tap(kFCell);
  const Point p = Middle(kSqrtCell);
  session.PenDown(p.x, p.y);  // in run mode f, then held √x previews; here nothing
  EXPECT_FALSE(platform.TimerRunning(TimerId::Hold));
  session.PenUp();
}

TEST_F(SessionTest, TheBlinkStartsWithRunning) {
  Resize(480, 588);
  session.Timer(TimerId::Run);
  EXPECT_EQ(M().Display.Text, MessageText(kMessageRunning));
  session.Timer(TimerId::Run);
  EXPECT_EQ(M().Display.Text, MessageText(kMessageBlank));
}

TEST_F(SessionTest, ATapDuringAPauseCancelsItAndTheKeyDoesNotAct) {
  Resize(480, 588);
  KeyProgram({kFCell, kRunStopCell, DigitCell(7)});  // PSE, 7
  RunA();                                            // runs to the PSE
  WaitForRun();
  {
    const auto lock = session.Lock();
    ASSERT_TRUE(M().Work.PausePending);
  }
  Tap(5);
  WaitForRun();
  Wait(3000);
  const auto lock = session.Lock();
  EXPECT_FALSE(M().Work.PausePending);
  EXPECT_FALSE(M().Work.ProgramRunning);
  EXPECT_NE(M().X.re, 5.0);  // the key was not keyed
  EXPECT_NE(M().X.re, 7.0);  // the run did not go on
}

TEST_F(SessionTest, ATapStopsARunWithoutActing) {
  Resize(480, 588);
  KeyProgram({KeyCellId{8, 1}, kSqrtCell});  // GTO A: runs until stopped
  RunA();
  Tap(4);  // stops the run; 4 is not keyed
  WaitForRun();
  const auto lock = session.Lock();
  EXPECT_FALSE(M().Work.ProgramRunning);
  EXPECT_FALSE(M().Work.WorkerActive);
  EXPECT_NE(M().X.re, 4.0);
}

TEST_F(SessionTest, OverlappingPcKeysAreAllTaken) {
  Resize(480, 588);
  // A fast typist: each key goes down before the one before is up.
  Type("1", 30);
  Type("2", 31);
  session.KeyUp(30);  // already released by the 2
  Type("3", 32);
  session.KeyUp(31);
  Type("4", 33);
  session.KeyUp(32);
  session.KeyUp(33);
  EXPECT_EQ(Display(), "1,234");
  EXPECT_FALSE(session.KeyHeld());
}

TEST_F(SessionTest, APenPressAndAPcKeyReleaseOnlyTheirOwn) {
  Resize(480, 588);
  const Point p = Middle(DigitCell(6));
  session.PenDown(p.x, p.y);
  session.KeyUp(40);  // some key that was never pressed
  EXPECT_TRUE(session.KeyHeld());
  session.PenUp();
  EXPECT_EQ(Display(), "6");
}

TEST_F(SessionTest, EachFingerReleasesOnlyItsOwnKey) {
  Resize(480, 588);
  // Two thumbs rolling over 1, 2 and 3: each finger goes down before the
  // one before it is lifted.
  const Point one = Middle(DigitCell(1));
  const Point two = Middle(DigitCell(2));
  const Point three = Middle(DigitCell(3));
  session.PenDown(one.x, one.y, 1);
  session.PenDown(two.x, two.y, 2);
  session.PenUp(1);  // its key went up when the 2 went down
  EXPECT_TRUE(session.KeyHeld()) << "the 2 is still held";
  session.PenDown(three.x, three.y, 1);
  session.PenUp(2);
  EXPECT_TRUE(session.KeyHeld()) << "the 3 is still held";
  session.PenUp(1);
  EXPECT_FALSE(session.KeyHeld());
  EXPECT_EQ(Display(), "123");
}

TEST_F(SessionTest, AFingerBesideAKeyOrOnItsLabelTakesThatKeyOnlyWhenTouchReaches) {
  Resize(480, 588);
  const std::optional<KeyPlace> seven = KeyGeometry(kLayoutPortrait, DigitCell(7));
  ASSERT_TRUE(seven);
  const int scale = session.ScreenOf().scale;
  const double zoom = session.Zoom();
  // Just above the key, where its gold label is: no key there.
  const Point label = Middle(DigitCell(7));
  const int above = static_cast<int>(label.y - (seven->rect.h * scale / 2.0 + 4 * scale) * zoom);
  ASSERT_FALSE(HitTest(kLayoutPortrait, scale, static_cast<int>(label.x / zoom),
                       static_cast<int>(above / zoom)));
  session.PenDown(label.x, above);
  session.PenUp();
  EXPECT_EQ(Display(), "0.0000") << "the desktop's pen misses";
  session.SetTouchReach(20);
  session.PenDown(label.x, above);
  session.PenUp();
  EXPECT_EQ(Display(), "7");
  session.PenDown(1, 1);  // the face's corner is far from every key
  session.PenUp();
  EXPECT_EQ(Display(), "7");
}

TEST_F(SessionTest, TapsDuringTheDisplayHoldActAfterItInOrder) {
  Resize(480, 588);
  Tap(2);
  Tap(kEnterCell);
  Tap(3);
  Tap(kFCell);
  const Point back = Middle(kBackArrowCell);
  session.PenDown(back.x, back.y);  // f ← held shows the mantissa
  session.PenUp();                  // the display holds it for a second
  ASSERT_TRUE(M().Work.DisplayHeld);
  Tap(kAddCell);
  Tap(4);
  EXPECT_EQ(M().X.re, 3.0);  // nothing acted yet
  Wait(1000);
  EXPECT_FALSE(M().Work.DisplayHeld);
  EXPECT_EQ(Display(), "4");
  EXPECT_EQ(M().Y.re, 5.0);
}

// A shell hands the key's name in a buffer of its own that it reuses or
// frees once the call returns (the page's does): the key still acts when
// the display's hold ends.
TEST_F(SessionTest, KeysTypedDuringTheDisplayHoldKeepTheirNames) {
  Resize(480, 588);
  const auto typeFromPassingBuffer = [&](const char* name, int keyId) {
    auto buffer = std::make_unique<std::string>(name);
    buffer->reserve(64);  // on the heap, whatever the name's length
    session.KeyDown(PcKey{*buffer}, keyId);
    session.KeyUp(keyId);
    buffer->assign(buffer->size(), '#');  // what the next call's text puts there
  };
  for (const char* name : {"2", "Enter", "3", "f", "Backspace"}) typeFromPassingBuffer(name, 1);
  ASSERT_TRUE(M().Work.DisplayHeld);
  typeFromPassingBuffer("+", 2);
  typeFromPassingBuffer("4", 3);
  EXPECT_EQ(M().X.re, 3.0);  // nothing acted yet
  Wait(1000);
  EXPECT_FALSE(M().Work.DisplayHeld);
  EXPECT_EQ(Display(), "4");
  EXPECT_EQ(M().Y.re, 5.0);
}

TEST_F(SessionTest, TheWindowsShapePicksTheFaceAndTurningBackRestoresThePortraitChoice) {
  Resize(480, 588);
  ASSERT_EQ(session.Layout(), kLayoutPortrait);
  // The portrait layout last chosen, as the state file brings it.
  {
    const auto lock = session.Lock();
    M().Mode.LayoutIndex = kLayoutTurned;
  }
  session.StartWithoutFile();
  Resize(480, 588);
  EXPECT_EQ(session.Layout(), kLayoutTurned);
  Resize(640, 428);
  EXPECT_EQ(session.Layout(), kLayoutLandscape);
  EXPECT_EQ(session.ScreenOf(), *DetectScreen(640, 480));
  Tap(7);
  EXPECT_EQ(Display(), "7");  // the landscape face's keys work
  Resize(480, 588);
  EXPECT_EQ(session.Layout(), kLayoutTurned);
  EXPECT_EQ(session.ScreenOf(), kDefaultScreen);
}

TEST_F(SessionTest, AResizeEndsTheNumberBeingKeyed) {
  Resize(480, 588);
  Tap(1);
  Tap(2);
  Resize(600, 700);
  Tap(3);
  EXPECT_EQ(M().Y.re, 12.0);
  EXPECT_EQ(Display(), "3");
}

TEST_F(SessionTest, TheZoomKeysStayWithinTheBoundsAndTheDesktop) {
  Resize(480, 588);  // zoom 1
  session.SetLargestWindow(WindowSize{900, 1100});
  Update in = session.KeyDown(PcKey{"=", true}, 1);
  ASSERT_TRUE(in.resize);
  EXPECT_EQ(*in.resize, (WindowSize{600, 735}));  // a quarter step: 1.25
  EXPECT_FALSE(in.zoomLimit);
  Resize(840, 1029);  // 1.75
  in = session.KeyDown(PcKey{"=", true}, 1);
  EXPECT_FALSE(in.resize);  // 2 would pass the desktop
  EXPECT_EQ(in.zoomLimit, ZoomLimit::Largest);
  Resize(240, 294);  // zoom 0.5, the smallest readable on this screen
  const Update out = session.KeyDown(PcKey{"-", true}, 2);
  ASSERT_TRUE(out.resize);
  EXPECT_EQ(*out.resize, (WindowSize{240, 294}));
  EXPECT_EQ(out.zoomLimit, ZoomLimit::Smallest);
}

TEST_F(SessionTest, CtrlRTurnsTheWindowWithinTheDesktop) {
  Resize(480, 588);
  Update turn = session.KeyDown(PcKey{"r", true}, 1);
  ASSERT_TRUE(turn.resize);
  EXPECT_EQ(*turn.resize, (WindowSize{588, 480}));
  Resize(588, 480);
  EXPECT_EQ(session.Layout(), kLayoutLandscape);
  session.SetLargestWindow(WindowSize{800, 400});
  turn = session.KeyDown(PcKey{"r", true}, 2);
  ASSERT_TRUE(turn.resize);
  EXPECT_EQ(*turn.resize, (WindowSize{400 * 480 / 588, 400}));
}

TEST_F(SessionTest, TheKeyboardReachesMemAndPhiAndEscapeClosesTheScreens) {
  Resize(480, 588);
  Tap(0);
  Type("n", 1);  // Φ(0) = 0.5
  session.KeyUp(1);
  EXPECT_EQ(Display(), "0.5000");
  Type("k", 2);
  session.KeyUp(2);
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  Type("5", 3);  // no key acts on the memory window
  session.KeyUp(3);
  EXPECT_EQ(Display(), "0.5000");
  Type("Escape", 4);
  EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
}

// The window's menu opens the information screens; Escape closes them.
TEST_F(SessionTest, TheMenuShowsTheInformationScreens) {
  Resize(480, 588);
  EXPECT_TRUE(session.ShowScreen(kKeystrokesScreen).repaint);
  EXPECT_EQ(M().Work.ScreenState, kKeystrokesScreen);
  EXPECT_TRUE(session.ShowScreen(kMemoryScreen).repaint);
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  EXPECT_FALSE(session.ShowScreen(kMemoryScreen).repaint);  // shown already: it stays
  EXPECT_EQ(M().Work.ScreenState, kMemoryScreen);
  Type("Escape", 1);
  EXPECT_EQ(M().Work.ScreenState, kCalculatorScreen);
}

class SquareSessionTest : public SessionTest {
 protected:
  SquareSessionTest() : SessionTest(*DetectScreen(240, 240)) {}
};

TEST_F(SquareSessionTest, EverySizeGivesTheSquareLayout) {
  for (const WindowSize size : {WindowSize{240, 240}, WindowSize{800, 300}, WindowSize{300, 800}}) {
    Resize(size.width, size.height);
    EXPECT_EQ(session.Layout(), kLayoutSquare);
  }
  EXPECT_FALSE(session.KeyDown(PcKey{"r", true}, 1).resize);  // nothing to turn
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

TEST_F(SessionTest, AScreenshotShowsTheKeyHeldDown) {
  const int pressedImage = KeyGeometry(kLayoutPortrait, DigitCell(5))->pictureId;
  const auto drawsPressedFive = [&](const RecordingCanvas& c) {
    for (const CanvasCall& call : c.OnScreen(CanvasCall::Kind::Picture)) {
      if (call.pictureId == pressedImage) return true;
    }
    return false;
  };
  RecordingCanvas before;
  session.PaintInto(before);
  EXPECT_FALSE(drawsPressedFive(before));
  session.PressCell(DigitCell(5));
  RecordingCanvas held;
  session.PaintInto(held);
  EXPECT_TRUE(drawsPressedFive(held));
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

// What the state file holds, read without writing it.
double RegisterInFile(const std::filesystem::path& file, int index) {
  BatchSession reader;
  reader.SessionOf().Start(file, std::nullopt, StartWrites::AtTheEnd);
  return reader.Machine().Registers[index].re;
}

// The state is written as work is done, once things are quiet, so that a
// display that goes away loses at most about a second.
TEST(SessionSaving, WorkReachesTheFileOnceThingsAreQuiet) {
  testing::TemporaryDirectory dir;
  const std::filesystem::path file = dir / "s";
  BatchSession batch;
  Session& session = batch.SessionOf();
  session.Start(file);
  std::string error;
  EXPECT_FALSE(session.SaveWhenDue(error)) << "nothing changed since the start";
  ASSERT_TRUE(batch.Keys("42 STO 5"));
  const std::optional<int> due = session.SaveWhenDue(error);
  ASSERT_TRUE(due);
  EXPECT_GT(*due, 0);
  EXPECT_LE(*due, Session::kLongestUnsaved);
  EXPECT_EQ(RegisterInFile(file, 5), 0.0) << "written before things were quiet";
  batch.Wait(*due);
  EXPECT_FALSE(session.SaveWhenDue(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(RegisterInFile(file, 5), 42.0);

  // A number still being keyed goes to the file as X, and the keying goes on.
  ASSERT_TRUE(batch.Keys("7 STO 6 1 2"));
  batch.Wait(Session::kLongestUnsaved);
  session.SaveWhenDue(error);
  EXPECT_EQ(RegisterInFile(file, 6), 7.0);
  ASSERT_TRUE(batch.Keys("3 ENTER"));
  EXPECT_EQ(batch.Machine().X.re, 123.0);
}

TEST(SessionSaving, AFailedWriteIsSaidAndTheFileKept) {
  testing::TemporaryDirectory dir;
  const std::filesystem::path folder = dir / "data";
  std::filesystem::create_directory(folder);
  BatchSession batch;
  Session& session = batch.SessionOf();
  session.Start(folder / "s");
  const std::vector<std::uint8_t> started = testing::ReadBytes(folder / "s");
  ASSERT_TRUE(batch.Keys("5 STO 1"));
  // A file where the folder was: no temporary can be made beside the state
  // file, whoever runs the test.
  std::filesystem::rename(folder, dir / "moved");
  testing::WriteBytes(folder, {'x'});
  batch.Wait(Session::kLongestUnsaved);
  std::string error;
  EXPECT_FALSE(session.SaveWhenDue(error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(testing::ReadBytes(dir / "moved" / "s"), started);
}

// The browser keeps the state file's bytes itself: the session starts from
// them and hands its saves to the shell's store.
class StoredSession : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> BytesWithRegister5(double value) {
    BatchSession donor;
    donor.SessionOf().StartWithoutFile();
    EXPECT_TRUE(donor.Keys(std::to_string(static_cast<int>(value)) + " STO 5"));
    return StateBytesAsSaved(donor.Machine());
  }
  LoadResult Start(const std::vector<std::uint8_t>& bytes) {
    return batch.SessionOf().StartFromBytes(
        bytes, [this](std::span<const std::uint8_t> kept, std::string& error) {
          if (!storeWorks) {
            error = "the storage is full";
            return false;
          }
          stored.emplace_back(kept.begin(), kept.end());
          return true;
        });
  }
  double Register5Of(const std::vector<std::uint8_t>& bytes) {
    BatchSession reader;
    EXPECT_TRUE(LoadStateFromBytes(reader.Machine(), bytes).ok());
    return reader.Machine().Registers[5].re;
  }

  BatchSession batch;
  std::vector<std::vector<std::uint8_t>> stored;
  bool storeWorks = true;
};

TEST_F(StoredSession, StartsFromTheBytesAndStoresOnlyWhatChanged) {
  ASSERT_TRUE(Start(BytesWithRegister5(42)).ok());
  EXPECT_EQ(batch.Machine().Registers[5].re, 42.0);
  std::string error;
  batch.Wait(Session::kLongestUnsaved);
  EXPECT_FALSE(batch.SessionOf().SaveWhenDue(error));
  EXPECT_TRUE(stored.empty()) << "the store holds these bytes already";
  ASSERT_TRUE(batch.Keys("7 STO 5"));
  const std::optional<int> due = batch.SessionOf().SaveWhenDue(error);
  ASSERT_TRUE(due);
  EXPECT_TRUE(stored.empty()) << "stored before things were quiet";
  batch.Wait(*due);
  batch.SessionOf().SaveWhenDue(error);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Register5Of(stored.back()), 7.0);
}

TEST_F(StoredSession, BytesThatCannotBeUsedGiveTheDefaults) {
  std::vector<std::uint8_t> bytes = BytesWithRegister5(42);
  bytes.resize(bytes.size() / 2);
  const LoadResult load = Start(bytes);
  EXPECT_EQ(load.outcome, LoadOutcome::Unusable);
  EXPECT_EQ(batch.Machine().Registers[5].re, 0.0);
  EXPECT_EQ(Start({}).outcome, LoadOutcome::Missing);
}

TEST_F(StoredSession, AStoreThatFailsIsSaidAndTriedAgain) {
  ASSERT_TRUE(Start({}).outcome == LoadOutcome::Missing);
  storeWorks = false;
  ASSERT_TRUE(batch.Keys("5 STO 5"));
  std::string error;
  EXPECT_FALSE(batch.SessionOf().SaveIfChanged(error));
  EXPECT_EQ(error, "the storage is full");
  storeWorks = true;
  EXPECT_TRUE(batch.SessionOf().SaveIfChanged(error));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Register5Of(stored.back()), 5.0);
}

// A shell that asks for its timers on every tick, due or not (the page
// does), waits as long as the save asks, and the save comes after the quiet
// half second, not at the longest delay.
TEST_F(StoredSession, TicksThatFireNoTimerDoNotPutTheSaveOff) {
  ASSERT_TRUE(Start({}).outcome == LoadOutcome::Missing);
  Session& session = batch.SessionOf();
  ASSERT_TRUE(batch.Keys("7 STO 5"));
  HeadlessPlatform& clock = batch.Platform();
  ASSERT_FALSE(clock.NextTimerDue()) << "no timer runs once the keys are up";
  const std::int64_t lastKey = clock.NowMilliseconds();
  std::string error;
  for (int tick = 0; tick < 10 && stored.empty(); ++tick) {
    session.FireTimers([](const Session::TimerTick&) {});  // nothing falls due
    const std::optional<int> wait = session.SaveWhenDue(error);
    if (!wait) break;
    clock.Advance(*wait, [](TimerId) {});
  }
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(clock.NowMilliseconds() - lastKey, Session::kQuietBeforeSave);
  EXPECT_EQ(Register5Of(stored.back()), 7.0);
}

// A running program changes the machine all the time: its work is saved at
// most the longest delay apart, whatever the timers do meanwhile.
TEST_F(StoredSession, ARunningProgramIsSavedAtMostTheLongestDelayApart) {
  ASSERT_TRUE(Start({}).outcome == LoadOutcome::Missing);
  Session& session = batch.SessionOf();
  // LBL A, 1, +, GTO A: counts up until stopped.
  ASSERT_TRUE(batch.Keys("G R/S F SST SQRT 1 + GTO SQRT G R/S"));
  for (const KeyCellId key : {kGsbCell, kSqrtCell}) {
    session.PressCell(key);
    session.Release(PressSource::Pen);
  }
  HeadlessPlatform& clock = batch.Platform();
  constexpr int kTick = 50;
  std::string error;
  std::vector<std::int64_t> savedAt;
  for (int t = 0; t < 5000; t += kTick) {
    batch.Wait(kTick);
    session.SaveWhenDue(error);
    if (stored.size() > savedAt.size()) savedAt.push_back(clock.NowMilliseconds());
    // Real time for the run to count on between two ticks.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  session.Stop();
  ASSERT_GE(savedAt.size(), 4u);
  for (std::size_t i = 1; i < savedAt.size(); ++i) {
    EXPECT_LE(savedAt[i] - savedAt[i - 1], Session::kLongestUnsaved + kTick) << "save " << i;
  }
}

}  // namespace
}  // namespace quillix
