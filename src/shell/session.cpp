/*
 * Turns a shell's input, timers and window changes into calls on the calculator's machine, then
 * draws the result into a canvas and reports what the shell must do in an Update. A start loads
 * the state and picks a layout. After that, input goes through Handle, which queues it while the
 * display is held, and Dispatch, which passes it to the Do methods. The machine is shared with a
 * worker thread under a lock that cannot be taken twice by one thread, so the Do methods and
 * drawing helpers expect it held and must not call the verbs that take it. Changes mark a save as
 * due, and the shell collects it through SaveWhenDue.
 */
#include "shell/session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/display.h"
#include "core/entry.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/screens.h"
#include "core/state_codec.h"
#include "core/state_lock.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "keys/program_listing.h"
#include "shell/desktop_clipboard.h"
#include "shell/face/information_screens.h"
#include "shell/face/key_at_point.h"
#include "shell/face/zoom.h"

namespace quillix {
namespace {

constexpr Update kRepaint{true, std::nullopt, std::nullopt};

}  // namespace

Session::Session(ShellPlatform& platform, Screen screen, UserSkin skin)
    : platform_(platform),
      base_(screen),
      screen_(screen),
      machine_(platform),
      view_(screen, std::move(skin)) {
  StartWithDefaults(machine_);
}

// The worker uses the machine, so it must have ended before the members are destroyed.
Session::~Session() {
  Stop();
}

std::unique_lock<std::mutex> Session::Lock() {
  return LockState(machine_);
}

// The lock is held in an inner block because StartWithoutFile, which finishes the start with or
// without a file, takes it again. The writer gets the file lock handed over earlier by
// HoldStateFileLock, so that call has to come first.
StartUpReport Session::Start(const std::optional<std::filesystem::path>& stateFile,
                             std::optional<int> layout, StartWrites writes) {
  StartUpReport report{};
  {
    const auto lock = Lock();
    if (stateFile) {
      report = StartUp(machine_, *stateFile, writes);
      if (report.fileInUse) {
        stateFile_ = stateFile;
        writer_ =
            std::make_unique<StateFileWriter>(*stateFile, std::move(pendingLock_), lockHolder_);
        writer_->NoteCurrent();
        // A calculator reset writes the file too, through the same checks.
        if (machine_.persist) {
          // Replaced only where StartUp installed a way to persist. The reason for a failed write
          // is dropped here, but a notice about where the work went still reaches
          // TakeStateFileNotice.
          machine_.persist = [this](MachineState& machine) {
            std::string ignored;
            WriteStateFile(EncodeState(machine), ignored);
          };
        }
      }
      // Without a completed save savedBytes_ keeps its earlier value, so SaveIfChanged compares
      // against that and not against bytes the file may lack.
      if (report.saved) savedBytes_ = StateBytesAsSaved(machine_);
      if (report.fileInUse) tapeFile_ = TapeFileBeside(*stateFile);
      LoadTape();
    }
  }
  StartWithoutFile(layout);
  return report;
}

LoadResult Session::StartFromBytes(std::span<const std::uint8_t> bytes, StateStore store,
                                   std::optional<int> layout) {
  LoadResult load;
  {
    const auto lock = Lock();
    load = StartUpFromBytes(machine_, bytes);
    store_ = std::move(store);
    // What the store holds: a save is due only once the machine differs.
    if (load.ok()) savedBytes_.assign(bytes.begin(), bytes.end());
  }
  StartWithoutFile(layout);
  return load;
}

// Only keeps both values. Start moves them into the writer, so a call after Start has no effect on
// the writer already made.
void Session::HoldStateFileLock(std::unique_ptr<StateFileLock> lock, std::string holder) {
  pendingLock_ = std::move(lock);
  lockHolder_ = std::move(holder);
}

// The notice has a mutex of its own because WriteStateFile adds to it both with the machine's lock
// held (Save) and without it (SaveIfChanged). Taking it leaves the text empty, so each notice is
// given out once.
std::optional<std::string> Session::TakeStateFileNotice() {
  const std::lock_guard<std::mutex> guard(noticeLock_);
  if (notice_.empty()) return std::nullopt;
  return std::exchange(notice_, {});
}

std::optional<std::filesystem::path> Session::DivertedTo() const {
  return writer_ ? writer_->DivertedTo() : std::nullopt;
}

// Needs writer_, so callers come here only when a state file is in use. Bytes that fail the
// soundness check never reach the writer. Notices not yet collected are kept, and a new one is
// added on a line of its own.
bool Session::WriteStateFile(std::span<const std::uint8_t> bytes, std::string& error) {
  if (!StateBytesSound(bytes, &error)) return false;
  std::string notice;
  const bool written = writer_->Write(bytes, error, notice);
  if (!notice.empty()) {
    const std::lock_guard<std::mutex> guard(noticeLock_);
    notice_ += notice_.empty() ? notice : "\n" + notice;
  }
  return written;
}

void Session::KeepUnusableAside(StartUpReport& report) {
  if (!stateFile_) return;
  quillix::KeepUnusableAside(*stateFile_, report);
  // The call above may have changed the report. When the file is no longer in use the session
  // forgets it, and from then on Save returns true without writing.
  if (!report.fileInUse) {
    stateFile_.reset();
    writer_.reset();
  } else if (report.keptAside) {
    writer_->NoteCurrent();  // the file is gone aside: nobody's work is in its place
  }
}

void Session::StartWithoutFile(std::optional<int> layout) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  // The upright layout is worked out even when a landscape one is shown, so that a window later
  // made tall has a face to return to. Forcing the landscape layout, for example, shows landscape
  // now and keeps the remembered portrait in tallLayout_.
  const int remembered =
      LayoutFor(ScreenInShape(base_, kLayoutPortrait), machine_.Mode.LayoutIndex);
  tallLayout_ = layout && TallLayout(*layout) ? *layout : remembered;
  const int shown = layout ? *layout : LayoutFor(base_, machine_.Mode.LayoutIndex);
  ShowLayout(shown);
  // The engine's own request to build the face was for the start: done here.
  platform_.TakeRebuildRequest();
}

// An empty optional means the program was refused because the machine is busy. A plain Update
// without a repaint means it was loaded but there is no canvas to draw on.
std::optional<Update> Session::LoadProgram(const std::vector<std::int32_t>& steps) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  if (IsBusy(machine_)) return std::nullopt;
  ReplaceProgram(machine_, steps);
  if (machine_.Work.ProgramMode) ShowCurrentLine(machine_);
  NoteActivity();
  return DrawScreen();
}

// The flag is cleared under the lock, but the lock is released before the join: a worker waiting
// for it could otherwise never finish, and both threads would hang.
void Session::Stop() {
  {
    const auto lock = Lock();
    machine_.Work.ProgramRunning = false;
  }
  platform_.JoinWorker();
}

// Writes without comparing against savedBytes_, unlike SaveIfChanged, and serves only the state
// file, not a shell's store. If the write fails, the saved bytes and the pending change stay as
// they were and the tape is not written.
bool Session::Save(std::string& error) {
  if (!stateFile_) return true;
  Stop();  // the file must not catch a run halfway
  std::optional<std::string> tape;
  {
    const auto lock = Lock();
    // The file keeps X but not the text being keyed, so a number still being
    // keyed (the window closed without ON) goes into X first.
    TerminateEntry(machine_);
    std::vector<std::uint8_t> bytes = EncodeState(machine_);
    if (!WriteStateFile(bytes, error)) return false;
    savedBytes_ = std::move(bytes);
    unsavedSince_.reset();
    tape = TapeToWrite();
  }
  WriteTape(tape);
  return true;
}

// Each call moves lastActivity_, but unsavedSince_ keeps the time of the first change since the
// last save. SaveWhenDue needs both. Call with the lock held.
void Session::NoteActivity() {
  lastActivity_ = platform_.NowMilliseconds();
  if (!unsavedSince_) unsavedSince_ = lastActivity_;
}

std::optional<int> Session::SaveWhenDue(std::string& error) {
  error.clear();
  if (!Saves()) return std::nullopt;
  {
    const auto lock = Lock();
    if (!unsavedSince_) return std::nullopt;
    // The earlier of two deadlines wins. With changes at 0, 200, 400, 600 and 800 ms, the quiet
    // deadline moves from 500 to 1300, but the limit from the first change holds the save at 1000.
    const std::int64_t due =
        std::min(lastActivity_ + kQuietBeforeSave, *unsavedSince_ + kLongestUnsaved);
    const std::int64_t now = platform_.NowMilliseconds();
    if (now < due) return static_cast<int>(due - now);
    // Cleared before the write and under the lock, so a change made while the bytes are being
    // written starts a new wait of its own.
    unsavedSince_.reset();
  }
  SaveIfChanged(error);
  return std::nullopt;
}

// Encodes under the lock, then compares and writes without it. savedBytes_ is replaced only after
// a successful write, so a failed one is tried again at the next call.
bool Session::SaveIfChanged(std::string& error) {
  error.clear();
  if (!Saves()) return true;
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> tape;
  {
    const auto lock = Lock();
    bytes = StateBytesAsSaved(machine_);
    tape = TapeToWrite();
  }
  // The write, with its flush to the disk, goes on while a program runs.
  // The tape follows the state, to where the state went.
  if (bytes == savedBytes_) {
    WriteTape(tape);
    return true;
  }
  // WriteStateFile checks the bytes itself; the store does not go through it, so the check is made
  // here first. The tape is written below even when this fails.
  const bool kept = stateFile_ ? WriteStateFile(bytes, error)
                               : StateBytesSound(bytes, &error) && store_(bytes, error);
  WriteTape(tape);
  if (!kept) return false;
  savedBytes_ = std::move(bytes);
  return true;
}

// A square screen has no other shape and is returned as it is. Otherwise the sides are sorted
// first, so the shape of the base does not matter: 320 by 480 and 480 by 320 both ask for 480 by
// 320 in landscape. Where no such screen is known, the base is kept.
Screen Session::ScreenInShape(const Screen& base, int layout) {
  if (base.screenClass == ScreenClass::Square) return base;
  const int shortSide = std::min(base.width, base.height);
  const int longSide = std::max(base.width, base.height);
  const bool wide = layout == kLayoutLandscape;
  const std::optional<Screen> turned =
      DetectScreen(wide ? longSide : shortSide, wide ? shortSide : longSide);
  return turned ? *turned : base;
}

// A window exactly as wide as it is tall counts as tall and gets the portrait layout last shown.
int Session::LayoutForShape(int width, int height) const {
  if (!shapeChoosesLayout_) return machine_.Work.LayoutType;
  if (base_.screenClass == ScreenClass::Square) return kLayoutSquare;
  return width > height ? kLayoutLandscape : tallLayout_;
}

// The screen and LayoutType are set before the canvas is fitted, because FitCanvas takes the
// face's size from both. Only a tall layout is remembered in tallLayout_, so a spell in landscape
// does not lose the chosen portrait.
void Session::ShowLayout(int layout) {
  screen_ = ScreenInShape(base_, layout);
  machine_.Work.LayoutType = layout;
  if (TallLayout(layout)) tallLayout_ = layout;
  view_ = FaceView(screen_, view_.Skin());
  if (canvas_) FitCanvas();
}

// The new scale changes the face's size in pixels, so the view is rebuilt with the same skin and
// an existing canvas is made anew.
void Session::SetScreen(const Screen& screen) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  base_ = screen;
  screen_ = screen;
  view_ = FaceView(screen_, view_.Skin());
  if (canvas_) FitCanvas();
}

Update Session::ShowShape(bool landscape) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  // Only the proportion counts here: 2 by 1 stands for a wide window and 1 by 2 for a tall one.
  const int layout = LayoutForShape(landscape ? 2 : 1, landscape ? 1 : 2);
  if (layout == machine_.Work.LayoutType) return {};
  ShowLayout(layout);
  return WholePaint();
}

// Rounds down to a whole zoom step, since rounding up could outgrow the area: if the step were
// 0.25, a fit of 1.6 would give 1.5. The smallest readable zoom still wins, so in a tiny area the
// face may be larger than the area. A face without a size returns early, before the division.
double Session::ZoomThatFits(WindowSize area) const {
  const WindowSize face = FacePixels();
  const double smallest = SmallestReadableZoom(screen_.scale);
  if (face.width <= 0 || face.height <= 0) return smallest;
  const double fits = std::min(static_cast<double>(area.width) / face.width,
                               static_cast<double>(area.height) / face.height);
  return std::max(ClampZoom(std::floor(fits / kZoomStep) * kZoomStep), smallest);
}

FacePlace Session::Place() const {
  const WindowSize face = WindowSizeAt(zoom_);
  return {offsetX_, offsetY_, face.width, face.height, zoom_};
}

WindowSize Session::FacePixels() const {
  const FaceSize face = FaceSizeOf(machine_.Work.LayoutType);
  return {face.width * screen_.scale, face.height * screen_.scale};
}

WindowSize Session::WindowSizeAt(double zoom) const {
  const FaceSize face = FaceSizeOf(machine_.Work.LayoutType);
  return {static_cast<int>(std::lround(face.width * screen_.scale * zoom)),
          static_cast<int>(std::lround(face.height * screen_.scale * zoom))};
}

// The tighter side decides the zoom. A 320 by 480 face in an 800 by 600 window allows 2.5 across
// and 1.25 down; if ClampZoom leaves 1.25 alone, the face takes 400 by 600 and sits at x 200, y 0.
// Before a window size is known the zoom is 1. Zoom and corner are set even without a canvas
// factory, because pen positions are converted with them.
void Session::FitCanvas() {
  const FaceSize face = FaceSizeOf(machine_.Work.LayoutType);
  const int faceWidth = face.width * screen_.scale;
  const int faceHeight = face.height * screen_.scale;
  zoom_ = window_.width > 0 && window_.height > 0
              ? ClampZoom(std::min(static_cast<double>(window_.width) / faceWidth,
                                   static_cast<double>(window_.height) / faceHeight))
              : 1.0;
  offsetX_ = (window_.width - static_cast<int>(std::lround(faceWidth * zoom_))) / 2;
  offsetY_ = (window_.height - static_cast<int>(std::lround(faceHeight * zoom_))) / 2;
  if (!canvasFactory_) return;
  canvas_ = canvasFactory_(faceWidth, faceHeight, zoom_);
  if (canvas_) view_.Relayout(*canvas_, machine_);
}

void Session::RelayoutFace() {
  if (canvas_) view_.Relayout(*canvas_, machine_);
}

Update Session::Resize(int width, int height) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  const WindowSize size{width, height};
  // The same size is still worked through while there is no canvas, so that a first canvas can be
  // made.
  if (size == window_ && canvas_) return {};
  window_ = size;
  NoteActivity();
  const int layout = LayoutForShape(width, height);
  if (layout != machine_.Work.LayoutType) {
    ShowLayout(layout);
  }
  // ShowLayout fits the face only when a canvas already exists, and it is skipped when the layout
  // stays the same. This call covers both cases.
  FitCanvas();
  // The display is laid out again for the new face: a number being keyed is
  // ended. Left alone while a message, a run or a held display owns it.
  MachineState& m = machine_;
  if (!m.Work.ProgramMode && !IsBusy(m) && m.Mode.EntryState != kMessageShown &&
      !m.Work.DisplayHeld) {
    TerminateEntry(m);
    ShowX(m);
    FinishOperation(m, kLiftEnable, 0);
  }
  return WholePaint();
}

// Rounds down instead of towards zero. With the face at x 200 and a zoom of 1.25, window x 210
// gives 8 and x 199 gives -1; cutting off the fraction would turn 199 into 0, a point on the face.
int Session::ScreenX(int x) const {
  return static_cast<int>(std::floor((x - offsetX_) / zoom_));
}

int Session::ScreenY(int y) const {
  return static_cast<int>(std::floor((y - offsetY_) / zoom_));
}

bool Session::KeyHeld() {
  const auto lock = Lock();
  return machine_.Press.pressed;
}

// While the display is held after a key, every press and release waits for
// the hold's end and then runs in its order.
Update Session::PenDown(int x, int y, int pointerId) {
  Input input = Input::Of(Input::Kind::PenDown);
  input.x = x;
  input.y = y;
  input.keyId = pointerId;
  // Done before Handle because HideFocus takes and releases the lock itself. The ring therefore
  // goes at once, even when the press has to wait for the display hold.
  Update update = HideFocus();
  return update |= Handle(input);
}

Update Session::PenUp(int pointerId) {
  Input input = Input::Of(Input::Kind::PenUp);
  input.keyId = pointerId;
  return Handle(input);
}

Update Session::KeyDown(const PcKey& key, int keyId) {
  Input input = Input::Of(Input::Kind::KeyDown);
  input.keyName = key.name;
  input.ctrl = key.ctrl;
  input.shift = key.shift;
  input.keyId = keyId;
  return Handle(input);
}

Update Session::KeyUp(int keyId) {
  Input input = Input::Of(Input::Kind::KeyUp);
  input.keyId = keyId;
  return Handle(input);
}

Update Session::KeyboardLost() {
  return Release(PressSource::Keyboard);
}

Update Session::PressCell(KeyCellId cell, PressSource source) {
  Input input = Input::Of(Input::Kind::PressCell);
  input.cell = cell;
  input.source = source;
  return Handle(input);
}

Update Session::Release(PressSource source) {
  Input input = Input::Of(Input::Kind::Release);
  input.source = source;
  return Handle(input);
}

// The entry for pen, key and cell input. Queued input counts as activity too, and returns an empty
// Update; what it draws is reported later by the timer call that ends the hold.
Update Session::Handle(const Input& input) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  NoteActivity();
  if (machine_.Work.DisplayHeld) {
    waiting_.push_back(input);
    return {};
  }
  return Dispatch(input);
}

// Runs with the lock held, from Handle or ReplayWaiting. Pen-up and key-up must match both the
// source and the id of the held key, while Release matches the source alone. If finger 1 holds a
// key and finger 2 presses another, the second press releases the first key, and lifting finger 1
// then does nothing.
Update Session::Dispatch(const Input& input) {
  switch (input.kind) {
    case Input::Kind::PenDown:
      return DoPenDown(input.x, input.y, input.keyId);
    case Input::Kind::PenUp:
      // A finger lifted after another one's key went down leaves that key.
      if (heldBy_ != PressSource::Pen || heldKeyId_ != input.keyId) return {};
      return DoRelease(PressSource::Pen);
    case Input::Kind::KeyDown:
      return DoKeyDown(input.Key(), input.keyId);
    case Input::Kind::KeyUp:
      if (heldBy_ != PressSource::Keyboard || heldKeyId_ != input.keyId) return {};
      return DoRelease(PressSource::Keyboard);
    case Input::Kind::PressCell:
      return DoPressCell(input.cell, input.source, input.keyId);
    case Input::Kind::Release:
      return DoRelease(input.source);
  }
  return {};
}

Update Session::DoPenDown(int x, int y, int pointerId) {
  MachineState& m = machine_;
  if (m.Work.ScreenState != kCalculatorScreen) {
    // The memory window and the keystrokes page act at the pen-down; the
    // key table hears nothing.
    m.Press.pressed = false;
    heldBy_.reset();
    WindowScreenTap(m, m.Work.LayoutType, screen_.scale, ScreenX(x), ScreenY(y));
    return WholePaint();
  }
  const std::optional<KeyHit> hit =
      TouchTest(m.Work.LayoutType, screen_.scale, ScreenX(x), ScreenY(y), touchReach_);
  if (!hit) return {};  // a miss draws and changes nothing
  return DoPressCell(hit->cell, PressSource::Pen, pointerId);
}

// The order decides who gets the key: the window screens first, then the focus ring, then the PC
// key map. With the ring showing, Enter and Space therefore press the ringed key instead of what
// the map gives them.
Update Session::DoKeyDown(const PcKey& key, int keyId) {
  MachineState& m = machine_;
  if (m.Work.ScreenState != kCalculatorScreen) {
    // No key acts on the window screens; Escape closes them.
    if (key.name != "Escape" || key.ctrl) return {};
    ShowCalculator(m);
    heldBy_.reset();
    return WholePaint();
  }
  if (const std::optional<Update> focus = FocusKeyDown(key, keyId)) return *focus;
  Update update;
  // Hiding the ring does not use the key up: Escape goes on to the key map as well.
  if (key.name == "Escape") update |= DoHideFocus();
  const KeyAction action = ActionOf(key, m);
  if (action.command) return update |= RunCommand(*action.command);
  if (!action.cell) return update |= ExplainRpn(key);
  // The map may name a cell that the layout shown has no key for; such a key is ignored.
  if (!KeyGeometry(m.Work.LayoutType, *action.cell)) return update;
  return update |= DoPressCell(*action.cell, PressSource::Keyboard, keyId);
}

Update Session::DoPressCell(KeyCellId cell, PressSource source, int keyId) {
  MachineState& m = machine_;
  Update update;
  // One key at a time: a key still held goes up (and acts) before the next
  // goes down, so a fast typist's overlapping keys are all taken.
  if (m.Press.pressed) update |= DoRelease(*heldBy_);
  // Releasing the previous key may have started a display hold. The new press then waits, with its
  // source and id, so that its own release still matches it.
  if (m.Work.DisplayHeld) {
    Input input = Input::Of(Input::Kind::PressCell);
    input.cell = cell;
    input.source = source;
    input.keyId = keyId;
    waiting_.push_back(input);
    return update;
  }
  // That release may also have opened another screen, where no key can be pressed.
  if (m.Work.ScreenState != kCalculatorScreen) return update;
  BeforeKeyPress();
  OnKeyPress(m, cell.column, cell.row);
  // The machine can leave the press untaken. heldBy_ then stays empty, and the matching release
  // does nothing.
  if (!m.Press.pressed) return update;
  heldBy_ = source;
  heldKeyId_ = keyId;
  if (canvas_) view_.DrawKeyPressed(*canvas_, cell);
  if (canvas_) DrawFocusRing(*canvas_);
  update |= DrawScreen();
  return update;
}

// Does nothing unless this source holds the key, which makes a stray or repeated release harmless.
// The holder is cleared before the key acts.
Update Session::DoRelease(PressSource source) {
  MachineState& m = machine_;
  if (heldBy_ != source) return {};
  heldBy_.reset();
  heldKeyId_ = 0;
  // The press, the screen and the release note are taken before OnKeyRelease, which changes the
  // machine they are read from. The copied press tells afterwards which key to draw raised.
  const PressState press = m.Press;
  const int screenBefore = m.Work.ScreenState;
  const ReleaseNote note = BeforeKeyRelease();
  OnKeyRelease(m);
  AfterKeyRelease(note, press.cell);
  if (m.Work.ScreenState != screenBefore) return WholePaint();
  if (press.pressed && canvas_) view_.DrawKeyReleased(*canvas_, press.cell);
  if (canvas_) DrawFocusRing(*canvas_);
  return DrawScreen();
}

// Zooming and turning only ask for a window size. zoom_ and the layout change when the shell
// reports the new size through Resize.
Update Session::RunCommand(WindowCommand command) {
  MachineState& m = machine_;
  switch (command) {
    case WindowCommand::Copy:
      return DoCopyNumber();
    case WindowCommand::Paste: {
      const std::optional<std::string> text = m.platform->ClipboardText();
      return text ? DoPasteText(*text) : Update{};
    }
    case WindowCommand::Undo:
      return DoUndo();
    case WindowCommand::Redo:
      return DoRedo();
    case WindowCommand::CopyProgram:
      CopyProgramToDesktop(m);
      return {};
    case WindowCommand::PasteProgram:
      PasteProgramFromDesktop(m);
      return DrawScreen();
    case WindowCommand::Help:
      platform_.ShowHelp();
      return {};
    case WindowCommand::Quit:
      platform_.RequestExit();
      return {};
    case WindowCommand::ZoomIn: {
      Update update = Zoom(ZoomStepUp(zoom_));
      // No size means the desktop's limit stopped the step; the size the face already has means
      // the zoom bounds did. Both count as the largest zoom.
      if (!update.resize || *update.resize == WindowSizeAt(zoom_)) {
        update.zoomLimit = ZoomLimit::Largest;
      }
      return update;
    }
    case WindowCommand::ZoomOut: {
      Update update = Zoom(ZoomStepDown(zoom_));
      if (update.resize && *update.resize == WindowSizeAt(zoom_)) {
        update.zoomLimit = ZoomLimit::Smallest;
      }
      return update;
    }
    case WindowCommand::ZoomReset:
      return Zoom(resetZoom_);
    case WindowCommand::Turn:
      if (base_.screenClass == ScreenClass::Square) return {};
      return Update{false, FitDesktop(TurnedWindowSize()), std::nullopt};
  }
  return {};
}

// One factor for both sides keeps the shape, and the 1.0 keeps it from enlarging. With a limit of
// 1000 by 700, a size of 600 by 800 is multiplied by 0.875 and becomes 525 by 700. Fractions are
// cut off, so the result does not exceed the limit.
WindowSize Session::FitDesktop(WindowSize size) const {
  if (!largestWindow_ || size.width <= 0 || size.height <= 0) return size;
  const double shrink = std::min({1.0, static_cast<double>(largestWindow_->width) / size.width,
                                  static_cast<double>(largestWindow_->height) / size.height});
  return {static_cast<int>(size.width * shrink), static_cast<int>(size.height * shrink)};
}

// A size beyond the desktop is refused only when zooming in. Zooming out from an oversized face
// still works, even if the next size is also too large.
Update Session::Zoom(double zoom) {
  zoom = std::max(ClampZoom(zoom), SmallestReadableZoom(screen_.scale));
  WindowSize size = WindowSizeAt(zoom);
  if (largestWindow_ &&
      (size.width > largestWindow_->width || size.height > largestWindow_->height)) {
    // Zooming in stops at the desktop's size.
    if (zoom > zoom_) return {};
  }
  return Update{false, size, std::nullopt};
}

Update Session::Timer(TimerId id) {
  return FireTimers([id](const TimerTick& tick) { tick(id); });
}

// The lock is held for the whole of `advance`, so that function must not call a verb that takes
// it. One Update gathers the results of all the timers fired.
Update Session::FireTimers(const std::function<void(const TimerTick&)>& advance) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  Update update;
  advance([&](TimerId id) {
    // Only a timer that fires may change the machine: a shell that asks on
    // every tick whether one is due (the page) does not put the save off.
    NoteActivity();
    // Compared with the state after the timer, so that waiting input is replayed only by the timer
    // that ended the hold.
    const bool held = machine_.Work.DisplayHeld;
    OnTimer(machine_, id);
    update |= DrawScreen();
    if (held && !machine_.Work.DisplayHeld) update |= ReplayWaiting();
  });
  return update;
}

// A replayed key can start a new hold, which stops the loop and leaves the rest waiting. Each
// input is copied out before it is erased, because dispatching can add to the same list.
Update Session::ReplayWaiting() {
  Update update;
  while (!waiting_.empty() && !machine_.Work.DisplayHeld) {
    const Input input = waiting_.front();
    waiting_.erase(waiting_.begin());
    update |= Dispatch(input);
  }
  return update;
}

Update Session::Poll() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  Update update;
  if (platform_.TakeRebuildRequest()) {
    NoteActivity();
    // The rotation key or a reset chose another layout, or the brightness
    // changed.
    const int layout = machine_.Work.LayoutType;
    // The view still has the layout it was built with, so a difference shows that the engine
    // changed LayoutType. With the same layout, laying the face out again is enough.
    if (layout != view_.Layout()) {
      ShowLayout(layout);
    } else {
      RelayoutFace();
    }
    update |= WholePaint();
  }
  if (platform_.TakeRedrawRequest()) {
    NoteActivity();  // a run's stop or its last step
    update |= DrawScreen();
  }
  return update;
}

void Session::PaintInto(Canvas& c) {
  const auto lock = Lock();
  view_.Relayout(c, machine_);
  view_.Paint(c, machine_);
  if (machine_.Press.pressed && machine_.Work.ScreenState == kCalculatorScreen) {
    view_.DrawKeyPressed(c, machine_.Press.cell);
  }
  DrawFocusRing(c);
}

// Without a canvas the result is an empty Update, so a session that draws nothing never asks for a
// repaint, although the machine did change.
Update Session::DrawScreen() {
  if (!canvas_) return {};
  view_.DrawScreen(*canvas_, machine_);
  return kRepaint;
}

// The whole face is painted first, then the held key, then the ring, since each is drawn over the
// one before.
Update Session::WholePaint() {
  if (!canvas_) return {};
  view_.Paint(*canvas_, machine_);
  if (machine_.Press.pressed && machine_.Work.ScreenState == kCalculatorScreen) {
    view_.DrawKeyPressed(*canvas_, machine_.Press.cell);
  }
  DrawFocusRing(*canvas_);
  return kRepaint;
}

// The old ring is removed before focus_ changes, because DoHideFocus redraws the key that focus_
// names.
Update Session::FocusKey(KeyCellId cell) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  if (machine_.Work.ScreenState != kCalculatorScreen || !KeyGeometry(Layout(), cell)) return {};
  if (focusShown_ && focus_ == cell) return {};
  Update update = DoHideFocus();
  focus_ = cell;
  focusShown_ = true;
  return update |= RedrawKey(cell);
}

Update Session::ShowScreen(int screen) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  MachineState& m = machine_;
  if (IsBusy(m) || m.Work.ScreenState == screen) return {};
  if (screen == kMemoryScreen) {
    ToggleMemoryWindow(m);
  } else if (screen == kKeystrokesScreen) {
    ShowKeystrokesPage(m);
  } else {
    ShowCalculator(m);
  }
  // Forgets who held a key, so a release that arrives after the screen changed is ignored.
  heldBy_.reset();
  return WholePaint();
}

int Session::ProgramSteps() {
  const auto lock = Lock();
  return static_cast<int>(machine_.Program.steps.size());
}

// The form for callers without the lock. Code that already holds it uses DoHideFocus; calling this
// there would block on its own lock.
Update Session::HideFocus() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  return DoHideFocus();
}

std::optional<KeyCellId> Session::FocusedKey() const {
  if (!focusShown_) return std::nullopt;
  return focus_;
}

FacePlacement Session::Placement() const {
  return {machine_.Work.LayoutType,
          screen_.scale,
          zoom_,
          offsetX_,
          offsetY_,
          window_.width,
          window_.height};
}

// Describes the calculator only when the model is out of date. While a listener is set, the verbs
// keep it current and this returns it without taking the lock. A note of the session's own goes
// before the display's message.
const AccessibilityModel& Session::Accessibility() {
  if (accessibilityStale_) {
    const auto lock = Lock();
    accessibilityStale_ = false;
    AccessibleScreen now = DescribeScreen(machine_, Placement(), FocusedKey());
    const std::optional<MessageInWords> line = lineNote_ ? lineNote_ : DisplayedMessage(machine_);
    if (line) now.message = line->Line();
    accessibility_.Take(std::move(now));
  }
  return accessibility_;
}

void Session::SetAccessibilityListener(AccessibilityListener* listener) {
  accessibility_.SetListener(listener);
  accessibilityStale_ = true;
}

// Runs as a verb ends, with the lock still held, so it describes the face itself instead of
// calling Accessibility, which could lock again. The stale flag is cleared before the model is
// handed over: a listener that asks for Accessibility while it is being told then gets the model
// without touching the lock.
void Session::PublishAccessibility() {
  // Describing the face on every keystroke of a batch run would cost it
  // time for nobody.
  accessibilityStale_ = !accessibility_.HasListener();
  // The listener reads the model while it hears: it is current by then.
  if (!accessibilityStale_) {
    AccessibleScreen now = DescribeScreen(machine_, Placement(), FocusedKey());
    const std::optional<MessageInWords> line = lineNote_ ? lineNote_ : DisplayedMessage(machine_);
    if (line) now.message = line->Line();
    accessibility_.Take(std::move(now));
  }
}

// An empty optional leaves the key to the PC key map. An Update, even an empty one, means the key
// was used here.
std::optional<Update> Session::FocusKeyDown(const PcKey& key, int keyId) {
  if (key.ctrl) return std::nullopt;
  static constexpr struct {
    std::string_view name;
    FocusMove move;
  } kMoves[] = {{"Left", FocusMove::Left},
                {"Right", FocusMove::Right},
                {"Up", FocusMove::Up},
                {"Down", FocusMove::Down}};
  if (key.name == "Tab") return DoMoveFocus(key.shift ? FocusMove::Previous : FocusMove::Next);
  for (const auto& arrow : kMoves) {
    if (key.name == arrow.name) return DoMoveFocus(arrow.move);
  }
  const bool presses = key.name == "Enter" || key.name == "Space";
  // The layout may have changed since the ring was placed, so the key must still exist on the face
  // before it can be pressed.
  if (!presses || !focusShown_ || !KeyGeometry(machine_.Work.LayoutType, *focus_)) {
    return std::nullopt;
  }
  return DoPressCell(*focus_, PressSource::Keyboard, keyId);
}

Update Session::DoMoveFocus(FocusMove move) {
  if (machine_.Work.ScreenState != kCalculatorScreen) return {};
  const std::vector<AccessibleKey> keys = KeysInWindow(Placement());
  std::optional<int> from;
  for (int i = 0; focus_ && i < static_cast<int>(keys.size()); ++i) {
    if (keys[i].cell == *focus_) from = i;
  }
  if (keys.empty()) return {};
  // The first Tab shows the ring where it was last; the next ones move it.
  const int to = focusShown_ || !from ? MoveFocusIndex(keys, from, move) : *from;
  Update update = DoHideFocus();
  focus_ = keys[to].cell;
  focusShown_ = true;
  return update |= RedrawKey(*focus_);
}

Update Session::DoHideFocus() {
  if (!focusShown_) return {};
  // Cleared before the redraw, which would otherwise draw the ring again. focus_ is kept, so the
  // next Tab can return to it.
  focusShown_ = false;
  return RedrawKey(*focus_);
}

// Draws the key raised first, which wipes an old ring, and then pressed if it is the one held. The
// places are compared rather than the cells, so two cells that share one rectangle count as the
// same key.
Update Session::RedrawKey(KeyCellId cell) {
  const std::optional<KeyPlace> place = KeyGeometry(Layout(), cell);
  if (!canvas_ || !place || machine_.Work.ScreenState != kCalculatorScreen) return {};
  view_.DrawKeyReleased(*canvas_, cell);
  const PressState& press = machine_.Press;
  const std::optional<KeyPlace> held =
      press.pressed ? KeyGeometry(Layout(), press.cell) : std::nullopt;
  if (held && held->rect == place->rect) view_.DrawKeyPressed(*canvas_, press.cell);
  DrawFocusRing(*canvas_);
  return kRepaint;
}

// focus_ can be read without a check because focusShown_ is set only after focus_ has been given a
// key.
void Session::DrawFocusRing(Canvas& c) {
  if (!focusShown_ || machine_.Work.ScreenState != kCalculatorScreen) return;
  view_.DrawFocusRing(c, *focus_);
}

}  // namespace quillix
