// What a screen reader gets from the session: the keys of each face with
// their spoken names and window bounds, the display read aloud, the
// annunciators, and keyboard focus moved with Tab and the arrows and pressed
// with Enter as a tap would press it.
#include "shell/accessibility.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/keytable.h"
#include "core/state_lock.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/key_tokens.h"
#include "shell/batch/report.h"
#include "recording_canvas.h"
#include "shell/session.h"

namespace quillix {
namespace {

// Cells are written column first, then row, the order in which Keys() builds them from a parsed
// action; the square root key is column 9, row 0.
constexpr KeyCellId kSqrtCell{9, 0};
constexpr KeyCellId kRunStopCell{9, 2};
constexpr KeyCellId kGsbCell{8, 2};
constexpr KeyCellId kGtoCell{8, 1};
constexpr KeyCellId kSstCell{9, 1};
constexpr Colour kRingColour = RgbColour(255, 255, 255);

// Every change the session announces, in order.
class RecordingListener : public AccessibilityListener {
 public:
  // A focus move that comes along with a new face is not logged, so focus holds just the moves
  // within one face. Losing the ring is logged as an empty string. Tests compare these lists
  // whole, so one announcement too many fails them as well as one missing.
  void Changed(const AccessibleScreen&, const AccessibleScreen& now,
               const AccessibleChanges& what) override {
    if (what.face) faces.push_back(now.layout);
    if (what.display) displays.push_back(now.display);
    if (what.focus && !what.face) focus.push_back(now.focus ? now.keys[*now.focus].name : "");
  }
  std::vector<int> faces;
  std::vector<std::string> displays;
  std::vector<std::string> focus;
};

// A session in a window of a given size, tapped as the pen taps and typed at
// as the PC keyboard types.
class Calculator {
 public:
  // The listener is attached before the start and the first Resize, so the first face is among the
  // announcements it gets. The factory keeps this, and the session is given the listener's
  // address: the object must stay where it was built. The session owns the canvas; the canvas
  // member only points at it.
  explicit Calculator(WindowSize window = {480, 588}) : session(platform, kDefaultScreen) {
    session.SetCanvasFactory([this](int, int, double zoom) {
      auto made = std::make_unique<RecordingCanvas>(zoom);
      canvas = made.get();
      return made;
    });
    session.SetAccessibilityListener(&listener);
    session.StartWithoutFile();
    session.Resize(window.width, window.height);
  }

  const AccessibleScreen& Now() { return session.Accessibility().Current(); }
  MachineState& M() { return session.Machine(); }

  void Tap(KeyCellId cell) {
    session.PressCell(cell);
    session.Release(PressSource::Pen);
  }
  // The parse is complete before the first tap, yet ok is checked after the taps. Only the column
  // and row of an action are used, so give plain key tokens here: holds and waits would lose their
  // timing. ASSERT_TRUE leaves this helper, not the test that called it.
  void Keys(const char* sequence) {
    TokenError error;
    bool ok = false;
    for (const BatchAction& a : ParseKeySequence(sequence, error, ok)) {
      Tap(KeyCellId{a.column, a.row});
    }
    ASSERT_TRUE(ok) << sequence;
  }
  // KeyUp gets no name, only the id, so both calls must carry the same one.
  void Press(const char* name, int keyId, bool shift = false) {
    session.KeyDown(PcKey{name, false, shift}, keyId);
    session.KeyUp(keyId);
  }
  std::string Focused() { return Now().focus ? Now().keys[*Now().focus].name : "(none)"; }
  // Tab until the ring is on the key of that name.
  void FocusOn(std::string_view name) {
    // The name is checked before each Tab, so a ring already on the key does not move. The bound
    // allows one Tab more than the face has keys, a full round, so a name the face lacks ends in
    // the failed assertion instead of an endless loop.
    for (std::size_t i = 0; i <= Now().keys.size() && Focused() != name; ++i) Press("Tab", 90);
    ASSERT_EQ(Focused(), name);
  }
  void Wait(int milliseconds) {
    // The session lends its timer callback and the platform moves its own clock on with it, so a
    // wait of 3500 ms costs a test no real time.
    session.FireTimers(
        [&](const Session::TimerTick& tick) { platform.Advance(milliseconds, tick); });
  }

  // Declared before the session because members are built in this order and the session's
  // constructor takes the platform.
  HeadlessPlatform platform;
  Session session;
  RecordingCanvas* canvas = nullptr;
  RecordingListener listener;
};

// The fixture is itself a calculator in a 480 by 588 window, new for each test, so test bodies
// call Tap, Press or Now without naming an object.
class SessionAccessibilityTest : public ::testing::Test, public Calculator {};

TEST(KeySpeech, NamesAndShiftsAreSpokenWords) {
  EXPECT_EQ(SpeechOf(kSqrtCell).name, "square root");
  // A key with both shifts gets both parts, one with a single shift just that part, and the f key,
  // which has neither, an empty string. The last case below asks for a cell without a key: its
  // name is empty, not an error.
  EXPECT_EQ(ShiftedDescription(kSqrtCell), "f: A, g: x squared");
  EXPECT_EQ(ShiftedDescription(KeyCellId{10, 0}), "g: inverse normal distribution");
  EXPECT_EQ(ShiftedDescription(kFCell), "");
  EXPECT_EQ(SpeechOf(DigitCell(7)).name, "7");
  EXPECT_EQ(SpeechOf(kRunStopCell).name, "R/S");
  EXPECT_EQ(SpeechOf(KeyCellId{10, 3}).name, "");
}

TEST_F(SessionAccessibilityTest, EveryFaceListsItsKeysOnceWithDistinctNamesWhereTheyAreDrawn) {
  const struct {
    WindowSize window;
    int layout;
  } kShapes[] = {
      {{480, 588}, kLayoutPortrait}, {{700, 420}, kLayoutLandscape}, {{333, 777}, kLayoutPortrait}};
  for (const auto& shape : kShapes) {
    session.Resize(shape.window.width, shape.window.height);
    EXPECT_EQ(Now().layout, shape.layout);
    const std::vector<AccessibleKey> keys = Now().keys;
    ASSERT_EQ(static_cast<int>(keys.size()), FaceKeyCount(shape.layout));
    std::set<std::string> names;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      names.insert(keys[i].name);
      // The pen at the middle of the bounds, in window pixels, holds this
      // very key down (a fresh calculator each time: keys do things).
      Calculator fresh(shape.window);
      const Rect& b = keys[i].bounds;
      fresh.session.PenDown(b.x + b.w / 2, b.y + b.h / 2);
      ASSERT_TRUE(fresh.M().Press.pressed) << keys[i].name;
      EXPECT_EQ(SpeechOf(fresh.M().Press.cell).name, keys[i].name);
      // The same index fits both calculators because a window of the same shape lists its keys in
      // the same order.
      EXPECT_TRUE(fresh.Now().keys[i].pressed) << keys[i].name;
    }
    // A name used twice would enter the set once and leave it smaller than the list.
    EXPECT_EQ(names.size(), keys.size());
    EXPECT_EQ(names.count(""), 0u);
  }
  // Four resizes lead to three entries: the constructor and the first shape ask for the same 480
  // by 588 window, and the repeat announces nothing.
  EXPECT_EQ(listener.faces, (std::vector<int>{kLayoutPortrait, kLayoutLandscape, kLayoutPortrait}));
}

TEST_F(SessionAccessibilityTest, TheDisplayIsReadAsAPersonReadsIt) {
  const struct {
    const char* keys;
    const char* spoken;
  } kCases[] = {
      {"", "0.0000"},
      {"7", "7"},
      {"7 CHS", "-7"},
      {"1 EEX 5 CHS", "1 times ten to the -5"},
      {"1 EEX 99 ENTER *", "9.999999999 times ten to the 99"},
      {"0 1/X", "ERROR 0"},
  };
  // 1E99 squared is beyond the range, so the largest number is read out; the reciprocal of 0 reads
  // as an error. The case without keys skips the announcements, since back() needs a list that is
  // not empty.
  for (const auto& c : kCases) {
    Calculator calculator;
    calculator.Keys(c.keys);
    EXPECT_EQ(calculator.Now().display, c.spoken) << c.keys;
    if (*c.keys) {
      EXPECT_EQ(calculator.listener.displays.back(), c.spoken) << c.keys;
    }
  }
}

TEST_F(SessionAccessibilityTest, ARunningProgramIsReadRunningThroughItsBlink) {
  // LBL A, GTO A: runs until stopped.
  for (KeyCellId key : {kGCell, kRunStopCell, kFCell, kSstCell, kSqrtCell, kGtoCell, kSqrtCell,
                        kGCell, kRunStopCell}) {
    Tap(key);
  }
  Keys("4");
  Tap(kGsbCell);
  Tap(kSqrtCell);
  EXPECT_EQ(Now().display, "RUNNING");
  for (int blink = 0; blink < 3; ++blink) {
    // Each tick of the run timer may blink the display; the spoken text must stay the same, or a
    // screen reader would be given a change at each blink.
    session.Timer(TimerId::Run);
    EXPECT_EQ(Now().display, "RUNNING");
  }
  // The program never touches X, so the 4 keyed before GSB A is what shows again, now as a
  // finished number with four decimals.
  Tap(kRunStopCell);  // stops the run
  session.Stop();
  session.Poll();
  EXPECT_EQ(Now().display, "4.0000");
}

TEST_F(SessionAccessibilityTest, TheAnnunciatorsAreThoseLit) {
  EXPECT_TRUE(Now().annunciators.empty());
  Keys("F");
  EXPECT_EQ(Now().annunciators, std::vector<std::string>{"f"});
  Keys("G 8");  // RAD
  EXPECT_EQ(Now().annunciators, std::vector<std::string>{"RAD"});
}

TEST_F(SessionAccessibilityTest, TabGoesThroughTheFaceInReadingOrderAndWraps) {
  for (const WindowSize shape : {WindowSize{480, 588}, WindowSize{700, 420}}) {
    session.Resize(shape.width, shape.height);
    session.HideFocus();
    const int count = FaceKeyCount(session.Layout());
    Press("Tab", 1, true);  // Shift+Tab first: the last key
    EXPECT_EQ(session.FocusedKey(), FaceKey(session.Layout(), count - 1));
    // One step more than the face has keys: i = 0 wraps from the last key to key 0, i = count - 1
    // reaches the last key, and i = count wraps to key 0 again. The Shift+Tab after the loop
    // therefore starts from key 0.
    for (int i = 0; i <= count; ++i) {
      Press("Tab", 1);
      EXPECT_EQ(session.FocusedKey(), FaceKey(session.Layout(), i % count)) << i;
    }
    Press("Tab", 1, true);  // and back round the other way
    EXPECT_EQ(session.FocusedKey(), FaceKey(session.Layout(), count - 1));
  }
}

TEST_F(SessionAccessibilityTest, FocusGivenToAKeyFromOutsideShowsTheRingThereAndEnterPressesIt) {
  session.Resize(480, 588);
  session.FocusKey(DigitCell(7));
  EXPECT_EQ(Focused(), "7");
  const std::size_t moves = listener.focus.size();
  session.FocusKey(DigitCell(7));  // the page's own echo changes nothing
  EXPECT_EQ(listener.focus.size(), moves);
  session.FocusKey(KeyCellId{10, 3});  // no key there: the ring stays
  EXPECT_EQ(Focused(), "7");
  Press("Enter", 5);
  EXPECT_EQ(M().Display.Text, "7");
}

TEST_F(SessionAccessibilityTest, TheArrowsGoToTheKeyDrawnThatWay) {
  FocusOn("7");
  // Each step starts where the one before landed. The second Up from "10 to the x" finds no key
  // above and leaves the ring where it is.
  const struct {
    const char* arrow;
    const char* lands;
  } kSteps[] = {{"Down", "4"},
                {"Right", "5"},
                {"Up", "8"},
                {"Left", "7"},
                {"Left", "normal distribution"},
                {"Up", "sine"},
                {"Up", "10 to the x"},
                {"Up", "10 to the x"},
                {"Right", "y to the x"}};
  for (const auto& step : kSteps) {
    Press(step.arrow, 2);
    EXPECT_EQ(Focused(), step.lands) << step.arrow;
  }
}

TEST_F(SessionAccessibilityTest, EnterOnTheFocusedKeyDoesWhatATapDoes) {
  // The same keys, tapped in one calculator and pressed with the ring in
  // this one: the machines agree after each.
  Calculator tapped;
  // The steps work out 7 / 2 = 3.5, its square 12.25 by g and square root, then 1 / 12.25 =
  // 0.0816. Enter and Space take turns, so both are shown to press the ringed key.
  const struct {
    const char* name;
    const char* pcKey;
  } kPresses[] = {{"7", "Enter"},         {"ENTER", "Enter"}, {"2", "Space"},
                  {"divide", "Enter"},    {"g", "Enter"},     {"square root", "Space"},
                  {"reciprocal", "Enter"}};
  for (const auto& press : kPresses) {
    FocusOn(press.name);
    tapped.Tap(Now().keys[*Now().focus].cell);
    Press(press.pcKey, 3);
    EXPECT_EQ(DisplayLine(M()), DisplayLine(tapped.M())) << press.name;
    EXPECT_EQ(M().X.re, tapped.M().X.re) << press.name;
    EXPECT_EQ(M().Y.re, tapped.M().Y.re) << press.name;
  }
  EXPECT_EQ(DisplayLine(M()), "0.0816");  // 1 / (7 / 2)²
}

TEST_F(SessionAccessibilityTest, EnterHeldOnTheFocusedKeyPreviewsAndHoldsAsThePenDoes) {
  // f <- shows the mantissa for as long as it is held, X again after.
  Calculator pen;
  Keys("1.5 F");
  pen.Keys("1.5 F");
  FocusOn("backspace");
  session.KeyDown(PcKey{"Enter"}, 4);
  pen.session.PressCell(kBackArrowCell);
  const struct {
    int wait;
    const char* shown;
  } kHeld[] = {{0, "1500000000"}, {3500, "1500000000"}};
  for (const auto& held : kHeld) {
    Wait(held.wait);
    pen.Wait(held.wait);
    EXPECT_EQ(DisplayLine(M()), held.shown);
    EXPECT_EQ(DisplayLine(pen.M()), held.shown);
  }
  session.KeyUp(4);
  pen.session.Release(PressSource::Pen);
  Wait(1500);
  pen.Wait(1500);
  EXPECT_EQ(DisplayLine(M()), "1.5000");
  EXPECT_EQ(DisplayLine(pen.M()), "1.5000");
  EXPECT_EQ(Now().display, "1.5000");
}

TEST_F(SessionAccessibilityTest, WithoutTheRingEnterAndSpaceKeepTheirKeyboardMeaning) {
  // Each ENTER lifts the 7 one level higher, to Y, then Z, then T. Had Enter pressed the ringed 3
  // instead, the 7 would not be in the next level.
  Keys("7");
  Press("Enter", 5);  // ENTER
  EXPECT_EQ(M().Y.re, 7.0);
  FocusOn("3");
  session.PenDown(0, 0);  // the pen hides the ring, even on a miss
  session.PenUp();
  EXPECT_EQ(session.FocusedKey(), std::nullopt);
  Press("Enter", 6);
  EXPECT_EQ(M().Z.re, 7.0);  // ENTER again, no 3 keyed
  Press("Tab", 7);           // back where it was
  EXPECT_EQ(Focused(), "3");
  Press("Escape", 8);
  EXPECT_EQ(session.FocusedKey(), std::nullopt);
  Press("Enter", 9);
  EXPECT_EQ(M().T.re, 7.0);
}

TEST_F(SessionAccessibilityTest, TheRingIsDrawnAroundTheFocusedKeyAndGoesWithIt) {
  // Paints into a new canvas and looks for a fill in the ring's colour whose top left corner is
  // that of the key, scaled to the window; its width and height are not compared. The geometry is
  // dereferenced unchecked, so the cell must be on the face shown.
  const auto ringAt = [&](KeyCellId cell) {
    RecordingCanvas shot;
    session.PaintInto(shot);
    const Rect key = KeyGeometry(session.Layout(), cell)->rect.Scaled(session.ScreenOf().scale);
    for (const CanvasCall& call : shot.OnScreen(CanvasCall::Kind::Fill)) {
      if (call.colour == kRingColour && call.rect.x == key.x && call.rect.y == key.y) return true;
    }
    return false;
  };
  EXPECT_FALSE(ringAt(kSqrtCell));
  Press("Tab", 10);
  EXPECT_TRUE(ringAt(kSqrtCell));
  Press("Right", 10);
  EXPECT_FALSE(ringAt(kSqrtCell));
  EXPECT_TRUE(ringAt(KeyCellId{8, 0}));
  EXPECT_EQ(listener.focus, (std::vector<std::string>{"square root", "e to the x"}));
  Press("Escape", 10);
  EXPECT_FALSE(ringAt(KeyCellId{8, 0}));
}

}  // namespace
}  // namespace quillix
