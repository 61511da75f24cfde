// The calculator of the web page: one machine, its face on the page's canvas
// and the functions the page's script calls (web/calculator.js) for the pen,
// the keyboard, the clipboard, the clock and the state kept in the browser.
// The run of a program goes in slices between these calls, so the page that
// drives it never waits long.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/entry.h"
#include "core/program_memory.h"
#include "core/screens.h"
#include "core/state.h"
#include "core/state_codec.h"
#include "core/statefile.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/face/face_view.h"
#include "shell/face/information_screens.h"
#include "shell/face/key_at_point.h"
#include "shell/face/layout.h"
#include "shell/face/screen.h"
#include "shell/keyboard_map.h"
#include "shell/web/browser_canvas.h"
#include "shell/web/web_platform.h"

namespace quillix {
namespace {

// The largest canvas, in its own pixels per face pixel: a very large page
// or density does not make it take unbounded memory.
constexpr double kLargestZoom = 8.0;

enum class PressSource { None, Pointer, Keyboard };

class WebCalculator {
 public:
  WebCalculator() : machine_(platform_), view_(kDefaultScreen) { StartWithDefaults(machine_); }

  // The state file's bytes as the page kept them; false when they could not
  // be used and the calculator starts from its defaults.
  // The desktop's start sequence, with the bytes in place of the file.
  bool Start(std::span<const std::uint8_t> state) {
    const bool loaded = !state.empty() && LoadStateFromBytes(machine_, state).ok();
    if (!loaded) SetDefaults(machine_);
    machine_.Work.LayoutType = machine_.Mode.LayoutIndex;
    machine_.Mode.Reserved7 = 0;
    GoToLine(machine_, machine_.Mode.CurrentLine);
    FinishOperation(machine_, kLiftEnable, 1);
    ShowX(machine_);
    savedState_ = EncodeState(machine_);
    return loaded;
  }

  // The page's size in CSS pixels and its density; `forcedLayout` -1 lets the
  // page's shape pick the layout.
  void Resize(int width, int height, double density, int forcedLayout) {
    pageWidth_ = std::max(1, width);
    pageHeight_ = std::max(1, height);
    density_ = density > 0 ? density : 1.0;
    forcedLayout_ = forcedLayout;
    PickLayout();
    Fit();
  }

  void PointerDown(double x, double y) {
    if (source_ != PressSource::None) return;
    const double zoom = canvas_->Zoom();
    const int sx = static_cast<int>(std::floor(x * density_ / zoom));
    const int sy = static_cast<int>(std::floor(y * density_ / zoom));
    lastHit_.clear();
    if (machine_.Work.ScreenState != kCalculatorScreen) {
      WindowScreenTap(machine_, view_.Layout(), view_.ScreenOf().scale, sx, sy);
      repaint_ = true;
      return;
    }
    const std::optional<KeyHit> hit = HitTest(view_.Layout(), view_.ScreenOf().scale, sx, sy);
    lastHit_ = hit ? std::to_string(hit->column) + "," + std::to_string(hit->row) : "";
    Press(hit ? hit->column : -1, hit ? hit->row : 0, PressSource::Pointer);
  }

  void PointerUp() { Release(PressSource::Pointer); }

  // 0: not the calculator's key; 1: taken; 2: the page's paste must follow.
  int KeyDown(const std::string& name, bool ctrl, bool shift) {
    if (source_ != PressSource::None) return 1;
    const KeyAction action = ActionOf(PcKey{name, ctrl, shift}, machine_);
    if (action.command) {
      switch (*action.command) {
        case WindowCommand::Copy:
          CopyToDesktop(machine_);
          break;
        case WindowCommand::Paste:
          return 2;
        case WindowCommand::Help:
          platform_.ShowHelp();
          return 1;
        default:  // the page zooms itself
          return 0;
      }
      DrawScreen();
      return 1;
    }
    if (!action.cell) return 0;
    Press(action.cell->column, action.cell->row, PressSource::Keyboard);
    return 1;
  }

  void KeyUp() { Release(PressSource::Keyboard); }

  void Paste(const std::string& text) {
    platform_.TakeClipboardText(text);
    PasteFromDesktop(machine_);
    DrawScreen();
  }

  void ClipboardSeen(const std::string& text) { platform_.TakeClipboardText(text); }

  // A slice of a run, the due timers and whatever they changed on the
  // face. Returns the milliseconds the page may wait before the next call:
  // 0 while a run goes on, -1 when nothing is pending.
  int Tick(double sliceMilliseconds) {
    bool running = false;
    if (platform_.WorkerWaiting()) {
      running = platform_.RunSlice(platform_.NowMilliseconds() +
                                   static_cast<std::int64_t>(sliceMilliseconds));
    }
    const int next = platform_.FireDueTimers([this](TimerId id) { OnTimer(machine_, id); });
    Present();
    if (running || platform_.WorkerWaiting()) return 0;
    return next;
  }

  // The state file's bytes when they differ from the last ones handed out,
  // taken as the desktop takes them at its exit; nothing while a run goes
  // on, which the file must not catch halfway.
  const std::vector<std::uint8_t>* ChangedState() {
    if (IsBusy(machine_) || machine_.Press.pressed) return nullptr;
    // As at the desktop's exit: a number still being keyed goes to the file
    // as X, on a copy, so that the keying goes on here.
    std::vector<std::uint8_t> bytes = StateBytesAsSaved(machine_);
    if (bytes == savedState_) return nullptr;
    savedState_ = std::move(bytes);
    return &savedState_;
  }

  // The display's line as batch mode reports it: the exponent after a blank.
  std::string Display() const {
    const DisplayState& d = machine_.Display;
    return d.ExponentText.empty() ? d.Text : d.Text + " " + d.ExponentText;
  }
  // A run, its pause or a key still down.
  bool Busy() const { return IsBusy(machine_) || machine_.Press.pressed; }
  // "column,row" of the key the last pen-down hit, or nothing.
  const std::string& LastHit() const { return lastHit_; }

  // "column,row,x,y;" for each key of the face, (x, y) its middle in the
  // page's pixels from the canvas's corner: where a person taps it.
  std::string KeyMiddles() const {
    std::string out;
    const int layout = view_.Layout();
    const double perScreenPixel = canvas_->Zoom() / density_;
    for (int i = 0; i < FaceKeyCount(layout); ++i) {
      const KeyCellId cell = FaceKey(layout, i);
      const std::optional<KeyPlace> place = KeyGeometry(layout, cell);
      if (!place) continue;
      const Rect r = place->rect.Scaled(view_.ScreenOf().scale);
      out += std::to_string(cell.column) + "," + std::to_string(cell.row) + "," +
             std::to_string((r.x + r.w / 2 + 0.5) * perScreenPixel) + "," +
             std::to_string((r.y + r.h / 2 + 0.5) * perScreenPixel) + ";";
    }
    return out;
  }
  MachineState& Machine() { return machine_; }

 private:
  void PickLayout() {
    if (forcedLayout_ >= kLayoutPortrait && forcedLayout_ <= kLayoutSquare) {
      screen_ = ScreenFor(forcedLayout_);
      machine_.Work.LayoutType = forcedLayout_;
      return;
    }
    screen_ = pageWidth_ > pageHeight_ ? ScreenFor(kLayoutLandscape) : kDefaultScreen;
    machine_.Work.LayoutType = LayoutFor(screen_, machine_.Mode.LayoutIndex);
  }

  // The face fills the page at one zoom, at the page's density, so that it
  // is drawn at the size it is seen.
  void Fit() {
    const int layout = machine_.Work.LayoutType;
    if (!LayoutFits(screen_, layout)) screen_ = ScreenFor(layout);
    if (!(view_.ScreenOf() == screen_)) view_ = FaceView(screen_);
    const FaceSize size = FaceSizeOf(layout);
    const int faceWidth = size.width * screen_.scale;
    const int faceHeight = size.height * screen_.scale;
    const double zoom = std::clamp(std::min(static_cast<double>(pageWidth_) / faceWidth,
                                            static_cast<double>(pageHeight_) / faceHeight) *
                                       density_,
                                   0.1, kLargestZoom);
    if (!canvas_) canvas_ = std::make_unique<BrowserCanvas>(0, faceWidth, faceHeight, zoom);
    canvas_->Resize(faceWidth, faceHeight, zoom);
    view_.Relayout(*canvas_, machine_);
    repaint_ = true;
    Present();
  }

  void Press(int column, int row, PressSource source) {
    source_ = source;
    OnKeyPress(machine_, column, row);
    if (machine_.Press.pressed && machine_.Work.ScreenState == kCalculatorScreen) {
      view_.DrawKeyPressed(*canvas_, machine_.Press.cell);
    }
    DrawScreen();
  }

  void Release(PressSource source) {
    if (source_ != source) return;
    source_ = PressSource::None;
    const PressState press = machine_.Press;
    const int screenBefore = machine_.Work.ScreenState;
    OnKeyRelease(machine_);
    if (machine_.Work.ScreenState != screenBefore) {
      repaint_ = true;
      Present();
      return;
    }
    if (press.pressed && screenBefore == kCalculatorScreen) {
      view_.DrawKeyReleased(*canvas_, press.cell);
    }
    DrawScreen();
  }

  void DrawScreen() {
    platform_.TakeRedrawRequest();
    view_.DrawScreen(*canvas_, machine_);
    Present();
  }

  // Whatever the machine asked for since the last look.
  void Present() {
    if (platform_.TakeRebuildRequest()) Fit();
    if (platform_.TakeExitRequest()) {
      // A page is not closed by its calculator: ON as the last key leaves
      // it as a new start would find it.
      repaint_ = true;
    }
    if (repaint_) {
      repaint_ = false;
      platform_.TakeRedrawRequest();
      view_.Paint(*canvas_, machine_);
    } else if (platform_.TakeRedrawRequest()) {
      view_.DrawScreen(*canvas_, machine_);
    }
  }

  WebPlatform platform_;
  MachineState machine_;
  Screen screen_ = kDefaultScreen;
  FaceView view_;
  std::unique_ptr<BrowserCanvas> canvas_;
  std::vector<std::uint8_t> savedState_;
  std::string lastHit_;
  int pageWidth_ = 1;
  int pageHeight_ = 1;
  double density_ = 1.0;
  int forcedLayout_ = -1;
  PressSource source_ = PressSource::None;
  bool repaint_ = true;
};

WebCalculator* calculator = nullptr;
std::vector<std::uint8_t> inbox;

}  // namespace
}  // namespace quillix

using quillix::calculator;

// The page's way in. Byte arrays come through the inbox: the page sizes it,
// fills it, then calls the function that reads it.
extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* quillix_inbox(int size) {
  quillix::inbox.assign(static_cast<std::size_t>(std::max(0, size)), 0);
  return quillix::inbox.data();
}

EMSCRIPTEN_KEEPALIVE int quillix_start(int width, int height, double density, int forcedLayout) {
  calculator = new quillix::WebCalculator();
  const bool loaded = calculator->Start(quillix::inbox);
  calculator->Resize(width, height, density, forcedLayout);
  return loaded ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void quillix_resize(int width, int height, double density, int forcedLayout) {
  calculator->Resize(width, height, density, forcedLayout);
}

EMSCRIPTEN_KEEPALIVE void quillix_pointer_down(double x, double y) {
  calculator->PointerDown(x, y);
}

EMSCRIPTEN_KEEPALIVE void quillix_pointer_up() {
  calculator->PointerUp();
}

EMSCRIPTEN_KEEPALIVE int quillix_key_down(const char* name, int ctrl, int shift) {
  return calculator->KeyDown(name, ctrl != 0, shift != 0);
}

EMSCRIPTEN_KEEPALIVE void quillix_key_up() {
  calculator->KeyUp();
}

EMSCRIPTEN_KEEPALIVE void quillix_paste(const char* text) {
  calculator->Paste(text);
}

EMSCRIPTEN_KEEPALIVE void quillix_clipboard_seen(const char* text) {
  calculator->ClipboardSeen(text);
}

EMSCRIPTEN_KEEPALIVE int quillix_tick(double sliceMilliseconds) {
  return calculator->Tick(sliceMilliseconds);
}

// The changed state's bytes (their count in *size), or null.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* quillix_changed_state(int* size) {
  const std::vector<std::uint8_t>* bytes = calculator->ChangedState();
  *size = bytes ? static_cast<int>(bytes->size()) : 0;
  return bytes ? bytes->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* quillix_key_middles() {
  static std::string text;
  text = calculator->KeyMiddles();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int quillix_busy() {
  return calculator->Busy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* quillix_last_hit() {
  return calculator->LastHit().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* quillix_display() {
  static std::string text;
  text = calculator->Display();
  return text.c_str();
}

}  // extern "C"
