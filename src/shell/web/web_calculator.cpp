// The calculator of the web page: the browser's events (web/calculator.js
// hands them over) turned into the verbs of one Session, as the desktop
// window turns Qt's; the face is drawn on the page's canvas and the state
// file's bytes go to the browser's storage. The run of a program goes in
// slices between these calls, so the page that drives it never waits long.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/statefile.h"
#include "keys/machine.h"
#include "keys/program_link.h"
#include "keys/program_listing.h"
#include "shell/accessibility.h"
#include "shell/face/layout.h"
#include "shell/face/screen.h"
#include "shell/keyboard_map.h"
#include "shell/session.h"
#include "shell/web/browser_canvas.h"
#include "shell/web/panels_json.h"
#include "shell/web/web_platform.h"

namespace quillix {
namespace {

// clang-format off
EM_JS(void, js_store_state, (const std::uint8_t* bytes, int size), {
  quillixShell.storeState(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, js_store_tape, (const char* text), {
  quillixShell.storeTape(UTF8ToString(text));
});
EM_JS(void, js_place_face, (int x, int y, int width, int height), {
  quillixShell.placeFace(x, y, width, height);
});
EM_JS(void, js_accessible_keys, (const char* json), {
  quillixShell.accessibleKeys(JSON.parse(UTF8ToString(json)));
});
EM_JS(void, js_accessible_display, (const char* json), {
  quillixShell.accessibleDisplay(JSON.parse(UTF8ToString(json)));
});
EM_JS(void, js_accessible_focus, (int index), {
  quillixShell.accessibleFocus(index);
});
// clang-format on

// How far from a key a tap still takes it, in screen pixels: more than the
// widest gap between keys, so a finger that lands on a key's label or
// beside it is not lost, and every key's target is about its pitch.
constexpr int kTouchReach = 20;

// The commands a browser does itself: its own zoom, and closing the tab.
bool BrowserDoesItself(WindowCommand command) {
  switch (command) {
    case WindowCommand::ZoomIn:
    case WindowCommand::ZoomOut:
    case WindowCommand::ZoomReset:
    case WindowCommand::Quit:
      return true;
    default:
      return false;
  }
}

// Pasting needs the text the browser hands only to its paste event.
bool NeedsPasteEvent(WindowCommand command) {
  return command == WindowCommand::Paste || command == WindowCommand::PasteProgram;
}

// A JSON string of plain text.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string RectJson(const Rect& r) {
  return "{\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) +
         ",\"w\":" + std::to_string(r.w) + ",\"h\":" + std::to_string(r.h) + "}";
}

// What the page lays over its canvas for screen readers: a button for each
// key (its name, its shifted functions, where it is), the display as a live
// region with the annunciators, and the key that has the focus ring.
class PageAccessibility : public AccessibilityListener {
 public:
  void Changed(const AccessibleScreen&, const AccessibleScreen& now,
               const AccessibleChanges& what) override {
    if (what.face || what.bounds) js_accessible_keys(KeysJson(now).c_str());
    if (what.face || what.bounds || what.display || what.annunciators) {
      js_accessible_display(DisplayJson(now).c_str());
    }
    if (what.focus) js_accessible_focus(now.focus ? *now.focus : -1);
  }

 private:
  static std::string KeysJson(const AccessibleScreen& now) {
    std::string out = "[";
    for (const AccessibleKey& key : now.keys) {
      if (out.size() > 1) out += ",";
      out += "{\"column\":" + std::to_string(key.cell.column) +
             ",\"row\":" + std::to_string(key.cell.row) + ",\"name\":" + Quoted(key.name) +
             ",\"description\":" + Quoted(key.description) + ",\"bounds\":" + RectJson(key.bounds) +
             "}";
    }
    return out + "]";
  }
  static std::string DisplayJson(const AccessibleScreen& now) {
    std::string annunciators;
    for (const std::string& a : now.annunciators) {
      annunciators += (annunciators.empty() ? "" : ", ") + a;
    }
    return "{\"text\":" + Quoted(now.display) + ",\"bounds\":" + RectJson(now.displayBounds) +
           ",\"annunciators\":" + Quoted(annunciators) +
           ",\"annunciatorBounds\":" + RectJson(now.annunciatorBounds) + "}";
  }
};

class WebCalculator {
 public:
  // `layout` from 0 to 4 shows that layout whatever the page's shape.
  explicit WebCalculator(int layout)
      : session_(platform_, IsLayout(layout) ? ScreenFor(layout) : kDefaultScreen) {
    session_.SetCanvasFactory([](int width, int height, double zoom) {
      auto canvas = std::make_unique<BrowserCanvas>(0, width, height, zoom);
      canvas->Resize(width, height, zoom);
      return canvas;
    });
    session_.SetTouchReach(kTouchReach);
    session_.SetAccessibilityListener(&accessibility_);
    if (IsLayout(layout)) {
      forcedLayout_ = layout;
      session_.KeepLayoutWhateverTheShape();
    }
  }

  // The state file's bytes as the page kept them; false when there were
  // some that could not be used and the calculator starts from its
  // defaults (StartProblem says why).
  bool Start(std::span<const std::uint8_t> state, int width, int height) {
    const LoadResult load = session_.StartFromBytes(
        state,
        [](std::span<const std::uint8_t> bytes, std::string&) {
          js_store_state(bytes.data(), static_cast<int>(bytes.size()));
          return true;
        },
        forcedLayout_);
    Show(session_.Resize(width, height));
    startProblem_ = load.problem;
    return load.ok() || state.empty();
  }
  const std::string& StartProblem() const { return startProblem_; }

  // The tape the page kept beside the state; saves go back to the page.
  void UseTape(const std::string& kept) {
    session_.UseTapeStore(kept, [](std::string_view text, std::string&) {
      js_store_tape(std::string(text).c_str());
      return true;
    });
  }

  std::string Panels() { return PanelsJson(session_, tapeJson_); }

  // A command of the page's menus and panels: `arg` is a tape entry's
  // index, a setting's value, or 1 for a confirmed reset.
  void Command(std::string_view name, int arg) {
    if (name == "undo") Show(session_.Undo());
    if (name == "redo") Show(session_.Redo());
    if (name == "copy") Show(session_.CopyNumber());
    if (name == "recall") Show(session_.RecallTapeEntry(static_cast<std::size_t>(arg)));
    if (name == "copy-entry") session_.CopyTapeEntry(static_cast<std::size_t>(arg));
    if (name == "copy-tape") session_.CopyTape(arg == 1 ? TapeFormat::Csv : TapeFormat::Text);
    if (name == "clear-tape") session_.ClearTape();
    if (name == "copy-stack") session_.CopyStack();
    if (name == "copy-matrix") session_.CopyMatrix(arg);
    if (name == "decimal-comma") Show(session_.SetDecimalComma(arg != 0));
    if (name == "stack-window") Show(session_.SetStackWindow(arg != 0));
    if (name == "brightness") Show(session_.SetBrightness(arg));
    if (name == "turn") Show(session_.TurnFace());
    if (name == "reset") Show(session_.ResetCalculator(arg == 1));
  }
  // The whole tape as a file's text: 0 text, 1 CSV.
  std::string TapeText(int format) {
    return session_.TapeContents(format == 1 ? TapeFormat::Csv : TapeFormat::Text);
  }
  // A colour of the display, as the page's "#rrggbb".
  void SetColour(int slot, int rgb) {
    FaceSettings now = session_.Settings();
    if (slot < 0 || slot >= kDisplayColourCount) return;
    now.colours[slot] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    Show(session_.SetDisplayColours(now.colours));
  }

  void Resize(int width, int height) { Show(session_.Resize(width, height)); }
  void PointerDown(int x, int y, int pointer) { Show(session_.PenDown(x, y, pointer)); }
  void PointerUp(int pointer) { Show(session_.PenUp(pointer)); }
  void KeyDown(const std::string& name, bool ctrl, bool shift, int keyId) {
    Show(session_.KeyDown(PcKey{name, ctrl, shift}, keyId));
  }
  void KeyUp(int keyId) { Show(session_.KeyUp(keyId)); }
  void KeyboardLost() { Show(session_.KeyboardLost()); }
  void ClipboardSeen(const std::string& text) { platform_.TakeClipboardText(text); }
  // A screen reader's click on a key's button: a tap of that key.
  void TapKey(KeyCellId cell) {
    Show(session_.PressCell(cell));
    Show(session_.Release(PressSource::Pen));
  }
  // The page's focus went to a key's button: the face's ring follows.
  void FocusKey(KeyCellId cell) { Show(session_.FocusKey(cell)); }

  // Program memory as the page shares it: the listing, and the fragment
  // of a link that carries it.
  std::string Listing() {
    const auto lock = session_.Lock();
    return ProgramListing(session_.Machine());
  }
  std::string LinkFragment() { return ProgramLinkFragment(Listing()); }
  int ProgramSteps() {
    const auto lock = session_.Lock();
    return session_.Machine().Mode.StepCount;
  }
  // Program memory becomes the listing's steps (`text` a listing, or a
  // program link when `isLink`); the program it replaced is kept for an
  // undo. Gives why it could not, or nothing once loaded. With `onlyCheck`
  // it only reads the listing: nothing, or why it would not load.
  std::string LoadListing(const std::string& text, bool isLink, bool onlyCheck) {
    std::string error;
    std::optional<std::string> listing = isLink ? ListingOfProgramLink(text, error) : text;
    if (!listing) return error;
    std::vector<std::int32_t> steps;
    ListingProblem problem;
    if (!ReadListing(*listing, kMaxSteps, steps, problem)) return DescribeListingProblem(problem);
    if (steps.empty()) return "it holds no program lines";
    if (onlyCheck) return "";
    std::vector<std::int32_t> previous;
    {
      const auto lock = session_.Lock();
      previous = session_.Machine().Program.steps;
      previous.resize(static_cast<std::size_t>(session_.Machine().Mode.StepCount));
    }
    const std::optional<Update> loaded = session_.LoadProgram(steps);
    if (!loaded) return "a program is running; stop it with R/S first";
    Show(*loaded);
    beforeLoad_ = std::move(previous);
    return "";
  }
  // The program the last load replaced comes back; false when there is
  // none to bring back or a run is going.
  bool UndoLoad() {
    if (!beforeLoad_) return false;
    const std::optional<Update> restored = session_.LoadProgram(*beforeLoad_);
    if (!restored) return false;
    Show(*restored);
    beforeLoad_.reset();
    return true;
  }

  // A slice of a run, the due timers, whatever they changed on the face and
  // a save that fell due. Returns the milliseconds the page may wait before
  // the next call: 0 while a run goes on, -1 when nothing is pending.
  int Tick(double sliceMilliseconds) {
    bool running = false;
    if (platform_.WorkerWaiting()) {
      running = platform_.RunSlice(platform_.NowMilliseconds() +
                                   static_cast<std::int64_t>(sliceMilliseconds));
    }
    Show(session_.FireTimers([this](const Session::TimerTick& tick) {
      while (const std::optional<TimerId> due = platform_.TakeDueTimer()) tick(*due);
    }));
    Show(session_.Poll());
    std::string error;
    const std::optional<int> saveDue = session_.SaveWhenDue(error);
    if (running || platform_.WorkerWaiting()) return 0;
    const std::optional<int> timer = platform_.MillisecondsToNextTimer();
    if (!timer && !saveDue) return -1;
    return std::min(timer.value_or(*saveDue), saveDue.value_or(*timer));
  }

  // The page is going away or out of sight: what is unsaved goes now.
  void SaveNow() {
    std::string error;
    session_.SaveIfChanged(error);
  }

  // The display's line as batch mode reports it: the exponent after a blank.
  std::string Display() {
    const auto lock = session_.Lock();
    return DisplayLine(session_.Machine());
  }
  // A run, its pause or a key still down.
  bool Busy() {
    const auto lock = session_.Lock();
    return IsBusy(session_.Machine()) || session_.Machine().Press.pressed;
  }
  // The next tap of the back-arrow key pastes X (RCL g is pending, in run
  // mode): the page reads the clipboard on that tap, within its gesture.
  bool PasteArmed() {
    const auto lock = session_.Lock();
    const MachineState& m = session_.Machine();
    return m.Mode.PrefixState == kPrefixRclG && !m.Work.ProgramMode && !IsBusy(m);
  }
  int Layout() const { return session_.Layout(); }
  // The face painted again whole (its rows were spread apart anew).
  void Repaint() {
    platform_.RebuildFace();
    Show(session_.Poll());
  }
  // A program, SOLVE or integration runs (or pauses).
  bool Running() {
    const auto lock = session_.Lock();
    return IsBusy(session_.Machine());
  }
  // "column,row" of the key held down, or nothing.
  std::string HeldKey() {
    const auto lock = session_.Lock();
    const PressState& press = session_.Machine().Press;
    if (!press.pressed) return "";
    return std::to_string(press.cell.column) + "," + std::to_string(press.cell.row);
  }

  // The chords the calculator takes from the page's keyboard: "k" for a
  // key event, "p" for one whose text comes with the paste event after it.
  // The others (the browser's own zoom) stay the browser's.
  static std::string Chords() {
    // Escape, and the arrows that move the focus ring; Tab stays the
    // browser's, whose focus the ring follows.
    std::string out = "k Escape\nk Left\nk Right\nk Up\nk Down\n";
    // Keys of algebraic calculators: the first one says how RPN works.
    out += "k =\nk (\nk )\n";
    for (const KeyboardBinding& binding : KeyboardBindings()) {
      out += "k " + std::string(binding.chord) + "\n";
    }
    for (const CommandBinding& binding : CommandBindings()) {
      if (BrowserDoesItself(binding.command)) continue;
      out += (NeedsPasteEvent(binding.command) ? "p " : "k ") + std::string(binding.chord) + "\n";
    }
    return out;
  }

 private:
  static bool IsLayout(int layout) { return layout >= kLayoutPortrait && layout <= kLayoutSquare; }

  // The canvas holds its pixels already; the page is told where the face
  // is. A page cannot take another size: asked to turn (the only command
  // with a size that reaches it), it shows the other face in its space.
  void Show(const Update& update) {
    if (update.resize) Show(session_.ShowShape(session_.Layout() != kLayoutLandscape));
    const FacePlace face = session_.Place();
    if (face.x != shown_.x || face.y != shown_.y || face.width != shown_.width ||
        face.height != shown_.height) {
      shown_ = face;
      js_place_face(face.x, face.y, face.width, face.height);
    }
  }

  WebPlatform platform_;
  PageAccessibility accessibility_;  // before the session, which tells it
  Session session_;
  std::optional<int> forcedLayout_;
  std::string startProblem_;
  std::optional<std::vector<std::int32_t>> beforeLoad_;
  TapeJsonCache tapeJson_;
  FacePlace shown_{-1, -1, -1, -1, 0};
};

WebCalculator* calculator = nullptr;
std::vector<std::uint8_t> inbox;

const char* Kept(std::string text) {
  static std::string kept;
  kept = std::move(text);
  return kept.c_str();
}

}  // namespace
}  // namespace quillix

using quillix::calculator;

// The page's way in, in window pixels (the page's CSS pixels times its
// density). Byte arrays come through the inbox: the page sizes it, fills
// it, then calls the function that reads it.
extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* quillix_inbox(int size) {
  quillix::inbox.assign(static_cast<std::size_t>(std::max(0, size)), 0);
  return quillix::inbox.data();
}

EMSCRIPTEN_KEEPALIVE int quillix_start(int width, int height, int layout) {
  calculator = new quillix::WebCalculator(layout);
  return calculator->Start(quillix::inbox, width, height) ? 1 : 0;
}

// Why the state handed to quillix_start could not be used ("" when it was).
EMSCRIPTEN_KEEPALIVE const char* quillix_start_problem() {
  return calculator->StartProblem().c_str();
}

EMSCRIPTEN_KEEPALIVE void quillix_resize(int width, int height) {
  calculator->Resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void quillix_pointer_down(int x, int y, int pointer) {
  calculator->PointerDown(x, y, pointer);
}

EMSCRIPTEN_KEEPALIVE void quillix_pointer_up(int pointer) {
  calculator->PointerUp(pointer);
}

EMSCRIPTEN_KEEPALIVE void quillix_key_down(const char* name, int ctrl, int shift, int keyId) {
  calculator->KeyDown(name, ctrl != 0, shift != 0, keyId);
}

EMSCRIPTEN_KEEPALIVE void quillix_key_up(int keyId) {
  calculator->KeyUp(keyId);
}

EMSCRIPTEN_KEEPALIVE void quillix_keyboard_lost() {
  calculator->KeyboardLost();
}

// With its length: a clipboard's text may hold a NUL, which is then seen
// (and refused where it cannot belong) instead of ending the text there.
EMSCRIPTEN_KEEPALIVE void quillix_clipboard_seen(const char* text, int length) {
  calculator->ClipboardSeen(std::string(text, static_cast<std::size_t>(std::max(length, 0))));
}

EMSCRIPTEN_KEEPALIVE void quillix_tap_key(int column, int row) {
  calculator->TapKey(quillix::KeyCellId{column, row});
}

EMSCRIPTEN_KEEPALIVE void quillix_focus_key(int column, int row) {
  calculator->FocusKey(quillix::KeyCellId{column, row});
}

EMSCRIPTEN_KEEPALIVE int quillix_tick(double sliceMilliseconds) {
  return calculator->Tick(sliceMilliseconds);
}

EMSCRIPTEN_KEEPALIVE void quillix_save_now() {
  calculator->SaveNow();
}

EMSCRIPTEN_KEEPALIVE const char* quillix_listing() {
  return quillix::Kept(calculator->Listing());
}

EMSCRIPTEN_KEEPALIVE const char* quillix_link_fragment() {
  return quillix::Kept(calculator->LinkFragment());
}

EMSCRIPTEN_KEEPALIVE int quillix_program_steps() {
  return calculator->ProgramSteps();
}

EMSCRIPTEN_KEEPALIVE const char* quillix_load_listing(const char* text, int isLink, int onlyCheck) {
  return quillix::Kept(calculator->LoadListing(text, isLink != 0, onlyCheck != 0));
}

EMSCRIPTEN_KEEPALIVE int quillix_undo_load() {
  return calculator->UndoLoad() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* quillix_chords() {
  return quillix::Kept(quillix::WebCalculator::Chords());
}

EMSCRIPTEN_KEEPALIVE int quillix_busy() {
  return calculator->Busy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int quillix_layout() {
  return calculator->Layout();
}

EMSCRIPTEN_KEEPALIVE void quillix_repaint() {
  calculator->Repaint();
}

EMSCRIPTEN_KEEPALIVE int quillix_running() {
  return calculator->Running() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int quillix_paste_armed() {
  return calculator->PasteArmed() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* quillix_held_key() {
  return quillix::Kept(calculator->HeldKey());
}

EMSCRIPTEN_KEEPALIVE void quillix_use_tape(const char* kept) {
  calculator->UseTape(kept);
}

EMSCRIPTEN_KEEPALIVE const char* quillix_panels() {
  return quillix::Kept(calculator->Panels());
}

EMSCRIPTEN_KEEPALIVE void quillix_command(const char* name, int arg) {
  calculator->Command(name, arg);
}

EMSCRIPTEN_KEEPALIVE const char* quillix_tape_text(int format) {
  return quillix::Kept(calculator->TapeText(format));
}

EMSCRIPTEN_KEEPALIVE void quillix_set_colour(int slot, int rgb) {
  calculator->SetColour(slot, rgb);
}

EMSCRIPTEN_KEEPALIVE const char* quillix_display() {
  return quillix::Kept(calculator->Display());
}

}  // extern "C"
