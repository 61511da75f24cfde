#pragma once

// One running calculator, whichever shell shows it: the machine, the shell's
// platform, the emulated screen and its layout, the face view and the state
// file. It starts (defaults, load, layout), takes the input of the shell
// (pen down and up at window pixels, PC keys down and up, timer ticks, a
// resize, help, close), routes it to the key table and draws what changed
// into the canvas the shell gave it. It knows no toolkit: batch mode, the
// desktop window and the browser translate their events into these verbs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/statefile.h"
#include "shell/accessibility.h"
#include "shell/face/canvas.h"
#include "shell/face/face_view.h"
#include "shell/face/screen.h"
#include "shell/keyboard_map.h"
#include "shell/message_words.h"
#include "shell/shell_platform.h"
#include "shell/stack_view.h"
#include "shell/state_file_lock.h"
#include "shell/state_file_writer.h"
#include "shell/tape.h"
#include "shell/undo_history.h"

namespace quillix {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// A zoom key that could go no further: the shell says so briefly.
enum class ZoomLimit { Largest, Smallest };

// What a verb asks of the shell afterwards.
struct Update {
  bool repaint = false;              // the canvas holds new pixels: show them
  std::optional<WindowSize> resize;  // the window should take this size
  std::optional<ZoomLimit> zoomLimit;

  Update& operator|=(const Update& other) {
    repaint = repaint || other.repaint;
    if (other.resize) resize = other.resize;
    if (other.zoomLimit) zoomLimit = other.zoomLimit;
    return *this;
  }
};

// Where a held key came from: the pen and a PC key release only their own
// press.
enum class PressSource { Pen, Keyboard };

// Makes the canvas the face is drawn into, for a face of that many screen
// pixels shown at a zoom.
using CanvasFactory =
    std::function<std::unique_ptr<Canvas>(int faceWidth, int faceHeight, double zoom)>;

// Where a shell that keeps the state file's bytes itself (the browser's
// storage) puts them; false with the reason when they could not be kept.
using StateStore = std::function<bool(std::span<const std::uint8_t> bytes, std::string& error)>;

// The settings the special keystrokes change, as a preferences panel shows
// them.
struct FaceSettings {
  bool decimalComma = false;  // the display writes 1.234,5000
  bool stackWindow = false;   // T, Z and Y beside the display
  int brightness = 0;         // -30 to 30 in steps of 10
  int layout = 0;             // the layout shown
  bool canTurn = false;       // the face shown is one of the turning portraits
  // The display colours as 0xBBGGRR, in the order of the mode block: text,
  // annunciators, C and USER, text while overflowed, stack window.
  std::array<std::int32_t, kDisplayColourCount> colours{};
  bool operator==(const FaceSettings&) const = default;
};

// How the whole tape is given out.
enum class TapeFormat { Text, Csv };

// Where the face is in the window: its corner and its size in window
// pixels, and the window pixels per screen pixel.
struct FacePlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  double zoom = 1.0;
};

class Session {
 public:
  // `screen` is the handheld's screen class and scale in its portrait (or
  // square) shape; the window's shape turns it.
  Session(ShellPlatform& platform, Screen screen, UserSkin skin = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Defaults, then the state file when there is one (and it can be used).
  // `layout` forces a layout for this run; otherwise the screen and the
  // state file's LayoutIndex choose.
  StartUpReport Start(const std::optional<std::filesystem::path>& stateFile,
                      std::optional<int> layout = std::nullopt,
                      StartWrites writes = StartWrites::AtOnce);
  // The lock this process took on the state file it is about to start
  // from (held until the session ends); `holder` names it when the lock is
  // taken again. Before Start.
  void HoldStateFileLock(std::unique_ptr<StateFileLock> lock, std::string holder);
  // What the user must be told about the state file since last asked (its
  // work went beside it, to a conflict file, and why); once each.
  std::optional<std::string> TakeStateFileNotice();
  // Where the work is kept since another writer took the state file.
  std::optional<std::filesystem::path> DivertedTo() const;
  // After a start AtTheEnd whose run is to be kept: an unusable file goes
  // aside before the first save.
  void KeepUnusableAside(StartUpReport& report);
  // No state file: the defaults and the chosen layout.
  void StartWithoutFile(std::optional<int> layout = std::nullopt);
  // The state file's bytes kept by the shell (none: a first start); from
  // then on the saves go to `store`. The load's outcome: defaults when the
  // bytes could not be used.
  LoadResult StartFromBytes(std::span<const std::uint8_t> bytes, StateStore store,
                            std::optional<int> layout = std::nullopt);
  // Program memory becomes exactly `steps` (a listing the shell opened),
  // the pointer at line 000 and, in program mode, its line shown. Nothing
  // while a program runs or pauses: a run must not find its steps changed.
  std::optional<Update> LoadProgram(const std::vector<std::int32_t>& steps);
  // Stops a run and waits for the worker, so that nothing changes after.
  void Stop();
  // Writes the state file the session started from; true when there is
  // none to write.
  bool Save(std::string& error);
  bool HasStateFile() const { return stateFile_.has_value(); }
  bool Saves() const { return stateFile_.has_value() || static_cast<bool>(store_); }
  // Saving as work is done, so that a display that goes away takes at most
  // about a second of work with it: the shell asks after its events, and
  // the state file is written once the machine has changed and things have
  // been quiet for kQuietBeforeSave, or kLongestUnsaved after the first
  // change (a running program). Gives the milliseconds until it wants to be
  // asked again, nothing when no change waits; `error` says why a due write
  // failed (empty otherwise).
  std::optional<int> SaveWhenDue(std::string& error);
  // Writes the state file now when the machine differs from what it holds
  // (a run goes on meanwhile); false with the reason when the write failed.
  bool SaveIfChanged(std::string& error);
  static constexpr int kQuietBeforeSave = 500;
  static constexpr int kLongestUnsaved = 1000;
  const std::optional<std::filesystem::path>& StateFile() const { return stateFile_; }

  // The window the face is shown in. Without a canvas factory nothing is
  // drawn (batch mode draws only for a screenshot).
  void SetCanvasFactory(CanvasFactory factory) { canvasFactory_ = std::move(factory); }
  // The window's client area changed: its shape picks the face (wider than
  // tall: landscape; otherwise the portrait layout last chosen; a square
  // screen always the square layout), the face is fitted and centred.
  Update Resize(int width, int height);
  // Shows the face of a window of that shape before there is a window:
  // the first size of the window follows from it.
  // Returns the repaint when a face is shown already (a shell that cannot
  // turn its window shows the turned face in it).
  Update ShowShape(bool landscape);
  // The layout stays the one the start chose whatever the window's shape
  // (a page shown in one layout for pictures and tests).
  void KeepLayoutWhateverTheShape() { shapeChoosesLayout_ = false; }
  // A pen that misses every key takes the nearest one within `reach`
  // screen pixels (a finger on a touch screen); 0: only a key hit counts.
  void SetTouchReach(int reach) { touchReach_ = reach; }
  // The largest zoom in zoom steps at which the current face fits the
  // area; never below the smallest zoom its labels can be read at.
  double ZoomThatFits(WindowSize area) const;
  // The window size that shows the current face at `zoom`.
  WindowSize WindowSizeAt(double zoom) const;
  // The size of the window turned a quarter: width and height swapped (the
  // turn itself then shrinks it to the desktop).
  WindowSize TurnedWindowSize() const { return {window_.height, window_.width}; }
  // The largest window the zoom keys may ask for (the desktop's usable
  // area); none: only the zoom bounds.
  void SetLargestWindow(std::optional<WindowSize> size) { largestWindow_ = size; }
  // The zoom Ctrl+0 goes back to: the one the window started with.
  void SetResetZoom(double zoom) { resetZoom_ = zoom; }

  // Input, in window pixels and PC keys. `keyId` tells physical keys apart,
  // so that the key-up of a key released early does not release another;
  // `pointerId` does the same for fingers on a touch screen.
  Update PenDown(int x, int y, int pointerId = 0);
  Update PenUp(int pointerId = 0);
  Update KeyDown(const PcKey& key, int keyId);
  Update KeyUp(int keyId);
  // The window lost the keyboard: a key held from it goes up.
  Update KeyboardLost();
  Update Timer(TimerId id);
  // Lets a clock of the shell's fire timers with the machine locked
  // throughout: `advance` calls its argument for each timer that falls due.
  using TimerTick = std::function<void(TimerId)>;
  Update FireTimers(const std::function<void(const TimerTick&)>& advance);
  // A face key pressed and released as the pen would (batch tokens).
  Update PressCell(KeyCellId cell, PressSource source = PressSource::Pen);
  Update Release(PressSource source);
  // Requests the engine left from the worker or a key: redraw, rebuild.
  Update Poll();
  // Steps in program memory.
  int ProgramSteps();
  // The window shows that screen (the calculator, the memory window, the
  // special keystrokes page, core/screens.h), as a menu asks; nothing while
  // a program runs.
  Update ShowScreen(int screen);
  bool ExitRequested() const { return platform_.ExitRequested(); }

  // Keyboard focus on the face: a ring around one key. Tab, Shift+Tab and
  // the arrows (PC keys "Tab", "Left", "Right", "Up", "Down") show and move
  // it; while it shows, Enter and Space press its key as the PC key map's
  // keys press theirs, and Escape hides it (and then means what it always
  // does). A pen press hides it too: the pen has taken over.

  // The ring on that key of the face in force (an assistive tool or the
  // page's own focus chose it); nothing for a cell the face lacks.
  Update FocusKey(KeyCellId cell);
  Update HideFocus();
  // The key in the ring, while the ring shows.
  std::optional<KeyCellId> FocusedKey() const;

  // The calculator as a screen reader presents it. With a listener it is
  // brought up to date as every verb ends, and the listener hears each
  // change on the thread of the verb; without one (batch mode) only when
  // asked for.
  const AccessibilityModel& Accessibility();
  void SetAccessibilityListener(AccessibilityListener* listener);

  // Paints everything the window shows into another canvas (a
  // screenshot), the key held down and the focus ring included.
  void PaintInto(Canvas& c);

  // Around the face: what the panels beside it show and the commands of
  // their menus, the same in every shell. Each verb holds the machine's lock
  // and, like the input verbs, tells the shell what to repaint; the panels
  // read the session's data again after any verb.

  // The tape: one entry per completed operation (a key that ended an entry
  // or computed, or a whole program run), oldest first, at most
  // kTapeEntries. Kept in "STATE.tape" beside the state file (beside the
  // conflict file once another writer got in), written when the state is
  // (Save, SaveIfChanged).
  std::vector<TapeEntry> TapeEntries();
  // Changes whenever the tape does: a panel redraws its rows only then.
  std::uint64_t TapeVersion();
  std::string TapeContents(TapeFormat format);
  // The entry's value into X, as a paste of it would; a message or a
  // matrix has no value and changes nothing.
  Update RecallTapeEntry(std::size_t index);
  // The entry's line, or the whole tape, onto the clipboard.
  bool CopyTapeEntry(std::size_t index);
  void CopyTape(TapeFormat format);
  // Writes the whole tape to a file of the user's, replaced whole.
  bool SaveTapeAs(const std::filesystem::path& file, TapeFormat format, std::string& error);
  void ClearTape();
  // Why the tape file could not be written at the last save; empty when it
  // was (or there is none).
  std::string TapeProblem() const { return tapeProblem_; }
  // The page keeps the tape in its own storage beside the state's bytes:
  // the tape's bytes it kept (empty for none), then where saves go.
  void UseTapeStore(std::string_view kept, std::function<bool(std::string_view, std::string&)>);

  // Undo and redo: each key press that changed the machine is one step (a
  // whole program run, SOLVE or integral one step), at least
  // UndoHistory::kSteps back. Nothing is taken back while a run goes on or
  // a key is held. A step taken back is saved as any change is.
  Update Undo();
  Update Redo();
  bool CanUndo();
  bool CanRedo();

  // The line beside the face: the message the display shows, in words, or
  // the session's own note (a paste refused, how RPN works) until the next
  // key; nothing otherwise.
  std::optional<MessageInWords> MessageLine();

  // The desktop's copy and paste of X (Ctrl+C, Ctrl+V and the menus): the
  // decimal mark the display shows, a text read whole or refused with a
  // note in the message line.
  Update CopyNumber();
  Update PasteNumber();
  Update PasteText(std::string_view text);

  // X, Y, Z, T and LAST X as the stack panel shows them; the registers and
  // a matrix's elements (a grid, row by row) a click away from it.
  std::vector<StackLine> StackLines();
  std::vector<StackLine> RegisterLines();
  std::vector<std::vector<std::string>> MatrixCells(int matrix);
  // The stack, or a matrix as tab-separated rows, onto the clipboard.
  void CopyStack();
  void CopyMatrix(int matrix);

  // The settings of the special keystrokes, changed without touching the
  // stack, LAST X or a number being keyed. Each is one step of undo.
  FaceSettings Settings();
  Update SetDecimalComma(bool comma);
  Update SetStackWindow(bool shown);
  Update SetBrightness(int offset);
  // The next of the turning portrait faces; nothing on the others.
  Update TurnFace();
  // Colours as 0xBBGGRR, in FaceSettings::colours' order.
  Update SetDisplayColours(const std::array<std::int32_t, kDisplayColourCount>& colours);
  // The calculator reset (memory, program and settings), only when the
  // person confirmed it; then "PR ERROR" shows as after 15 RCL g ON.
  Update ResetCalculator(bool confirmed);

  MachineState& Machine() { return machine_; }
  const MachineState& Machine() const { return machine_; }
  // The worker shares the machine: every touch from outside holds its lock.
  std::unique_lock<std::mutex> Lock();
  const Screen& ScreenOf() const { return screen_; }
  // Another handheld screen for the face; the layout stays as it is.
  void SetScreen(const Screen& screen);
  // The size in screen pixels of the face of the current layout.
  WindowSize FacePixels() const;
  int Layout() const { return machine_.Work.LayoutType; }
  double Zoom() const { return zoom_; }
  FacePlace Place() const;
  // A press not yet released.
  bool KeyHeld();
  // A key released during the display hold waits for its end.
  bool InputWaiting() const { return !waiting_.empty(); }

  // The screen in the shape of the layout: landscape for layout 1.
  static Screen ScreenInShape(const Screen& base, int layout);
  // The layout a window of that shape shows.
  int LayoutForShape(int width, int height) const;

 private:
  struct Input {
    enum class Kind { PenDown, PenUp, KeyDown, KeyUp, PressCell, Release };
    static Input Of(Kind k) {
      Input input;
      input.kind = k;
      return input;
    }
    // The PC key as the session's own: an input kept for the end of the
    // display hold outlives the shell's buffer that named its key.
    PcKey Key() const { return PcKey{keyName, ctrl, shift}; }
    Kind kind = Kind::PenUp;
    int x = 0;
    int y = 0;
    std::string keyName;
    bool ctrl = false;
    bool shift = false;
    int keyId = 0;
    KeyCellId cell;
    PressSource source = PressSource::Pen;
  };

  // Brings the accessibility model up to date when a verb ends, the lock
  // still held: declared after the lock, it goes before it.
  struct PublishAtEnd {
    Session& session;
    ~PublishAtEnd() {
      session.NoteCompletedOperation();
      session.PublishAccessibility();
    }
  };
  void PublishAccessibility();
  FacePlacement Placement() const;
  // Tab, the arrows, and Enter or Space while the ring shows; nothing for
  // the keys the PC key map decides.
  std::optional<Update> FocusKeyDown(const PcKey& key, int keyId);
  Update DoMoveFocus(FocusMove move);
  Update DoHideFocus();
  // The key drawn again as it is: up or down, with the ring or without.
  Update RedrawKey(KeyCellId cell);
  void DrawFocusRing(Canvas& c);

  // Takes the input now, or keeps it for the end of the display hold.
  Update Handle(const Input& input);
  // What one input does, now or when it is replayed.
  Update Dispatch(const Input& input);
  Update DoPenDown(int x, int y, int pointerId);
  Update DoKeyDown(const PcKey& key, int keyId);
  Update DoPressCell(KeyCellId cell, PressSource source, int keyId);
  Update DoRelease(PressSource source);
  Update RunCommand(WindowCommand command);
  Update Zoom(double zoom);
  // The size shrunk, keeping its shape, until it fits the desktop.
  WindowSize FitDesktop(WindowSize size) const;
  // Replays the input that waited for the display hold.
  Update ReplayWaiting();

  // Something may have changed the machine: a save falls due.
  void NoteActivity();

  // Around the face (session_around.cpp).
  // What a key release meant for the tape, seen before its handler ran.
  struct ReleaseNote {
    int prefix = 0;
    int dot = 0;
    bool named = false;  // the key takes part in an operation
  };
  void BeforeKeyPress();
  ReleaseNote BeforeKeyRelease() const;
  void AfterKeyRelease(const ReleaseNote& note, KeyCellId cell);
  // The keys of an operation make an entry once it is done.
  void NoteCompletedOperation();
  // A change made by a verb of its own: one step of undo when it changed
  // the machine.
  void NoteStep(MachineSnapshot before);
  Update RestoreMachine(const MachineSnapshot& to, std::string_view tapeKeys);
  Update DoUndo();
  Update DoRedo();
  Update DoCopyNumber();
  Update DoPasteText(std::string_view text);
  // A PC key that is no key of this calculator: the first = or parenthesis
  // says how RPN works.
  Update ExplainRpn(const PcKey& key);
  Update ChangeSetting(const std::function<void(MachineState&)>& change);
  void LoadTape();
  // The tape file's bytes when the tape changed since it was written (the
  // lock held), and their write (without it).
  std::optional<std::string> TapeToWrite();
  void WriteTape(const std::optional<std::string>& text);

  // The shape of the window or the rotation key changed the layout.
  void ShowLayout(int layout);
  void FitCanvas();
  void RelayoutFace();
  Update DrawScreen();
  Update WholePaint();
  // A window point in screen pixels.
  int ScreenX(int x) const;
  int ScreenY(int y) const;

  ShellPlatform& platform_;
  Screen base_;
  Screen screen_;
  MachineState machine_;
  FaceView view_;
  // Writes the bytes through the state file's checks; notes what to tell.
  bool WriteStateFile(std::span<const std::uint8_t> bytes, std::string& error);

  std::optional<std::filesystem::path> stateFile_;
  std::unique_ptr<StateFileLock> pendingLock_;
  std::string lockHolder_ = "a calculator";
  std::unique_ptr<StateFileWriter> writer_;
  std::mutex noticeLock_;
  std::string notice_;
  StateStore store_;
  CanvasFactory canvasFactory_;
  std::unique_ptr<Canvas> canvas_;
  WindowSize window_;
  std::optional<WindowSize> largestWindow_;
  double zoom_ = 1.0;
  double resetZoom_ = 1.0;
  int offsetX_ = 0;
  int offsetY_ = 0;
  int tallLayout_ = 0;
  bool shapeChoosesLayout_ = true;
  int touchReach_ = 0;
  std::optional<PressSource> heldBy_;
  int heldKeyId_ = 0;
  std::vector<Input> waiting_;
  // The bytes the state file holds as far as this session knows.
  std::vector<std::uint8_t> savedBytes_;
  std::optional<std::int64_t> unsavedSince_;
  std::int64_t lastActivity_ = 0;
  // The key focus is on, remembered while the ring is hidden.
  std::optional<KeyCellId> focus_;
  bool focusShown_ = false;
  AccessibilityModel accessibility_;
  bool accessibilityStale_ = true;

  Tape tape_;
  // The keys of the operation under way, named as the listing names them.
  std::vector<std::string> tapeKeys_;
  std::optional<std::filesystem::path> tapeFile_;
  std::function<bool(std::string_view, std::string&)> tapeStore_;
  std::uint64_t tapeSaved_ = 0;  // the tape's version the file holds
  std::string tapeProblem_;
  UndoHistory undo_;
  std::optional<MachineSnapshot> beforePress_;
  std::optional<MessageInWords> lineNote_;
  bool rpnExplained_ = false;
};

}  // namespace quillix
