#include "shell/sdl/calculator_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "core/state.h"
#include "core/state_lock.h"
#include "core/statefile.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/data_directory.h"
#include "shell/face/face_geometry.h"
#include "shell/sdl/face_painter.h"
#include "shell/sdl/keyboard_shortcuts.h"
#include "shell/sdl/sdl_platform.h"
#include "shell/sdl/text_painter.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

constexpr const char* kTitle = "Quillix";
// The first window: as large as is comfortable, at most half again the face.
constexpr double kLargestStartScale = 1.5;
constexpr double kShareOfDesktop = 0.85;

// SDL and SDL_ttf for the lifetime of the window.
class SdlLibraries {
 public:
  SdlLibraries() : ready_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0 && TTF_Init() == 0) {}
  ~SdlLibraries() {
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
  }
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;

  bool Ready() const { return ready_; }

 private:
  bool ready_;
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using OwnedWindow = std::unique_ptr<SDL_Window, WindowDeleter>;
using OwnedRenderer = std::unique_ptr<SDL_Renderer, RendererDeleter>;

double StartScale() {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1.0;
  return std::min({kLargestStartScale, kShareOfDesktop * desktop.w / kFaceWidth,
                   kShareOfDesktop * desktop.h / kFaceHeight});
}

OwnedWindow OpenWindow() {
  const double scale = StartScale();
  OwnedWindow window(SDL_CreateWindow(
      kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(kFaceWidth * scale),
      static_cast<int>(kFaceHeight * scale), SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
  if (window) SDL_SetWindowMinimumSize(window.get(), kFaceWidth / 2, kFaceHeight / 2);
  return window;
}

OwnedRenderer CreateRenderer(SDL_Window* window) {
  // Narrowed labels read better filtered than with dropped pixel columns.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  OwnedRenderer renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  return renderer;
}

FaceTransform TransformFor(SDL_Window* window) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return FaceTransform(width, height);
}

// Without a display SDL falls back to drawing into memory: the calculator would
// run where nobody can see or close it. Those drivers serve only whoever asks
// for them by name.
bool HasVisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return true;
  return SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

void RaiseTerminate(int) {
  ::raise(SIGTERM);
}

// SDL turns SIGINT and SIGTERM into a quit, which saves the state; a hang-up
// (the terminal or session closing) must save as well, so it is passed on as
// SIGTERM. Under nohup the hang-up stays ignored.
void SaveOnHangUp() {
  struct sigaction previous {};
  if (::sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = RaiseTerminate;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
}

int Fail(const char* what) {
  std::cerr << "quillix: " << what << ": " << SDL_GetError() << "\n";
  return 1;
}

// Where the key being held came from: a pointer and a physical key must not
// release each other's press.
enum class PressSource { None, Pointer, Keyboard };

class CalculatorWindow {
 public:
  CalculatorWindow(SDL_Window* window, SDL_Renderer* renderer, FontFiles fonts)
      : window_(window),
        machine_(platform_),
        text_(renderer, std::move(fonts)),
        painter_(renderer, text_),
        transform_(TransformFor(window)) {
    StartWithDefaults(machine_);
    StartFromStateFile();
  }

  ~CalculatorWindow() { StopWorker(); }

  void Run() {
    HandleEvents();
    StopWorker();  // the file must not catch a run halfway
    SaveStateFile();
  }

 private:
  // The calculator starts where it was left; without a data directory it
  // runs from its defaults and keeps nothing.
  void StartFromStateFile() {
    std::string error;
    std::optional<std::filesystem::path> file = StateFilePath(error);
    if (!file) {
      std::cerr << "quillix: " << error << "; nothing will be kept\n";
      return;
    }
    const StartUpReport report = StartUp(machine_, *file);
    ReportStartUp(report, file->string(), std::cerr);
    if (report.fileInUse) stateFile_ = std::move(file);
  }

  void StopWorker() {
    {
      const auto lock = LockState(machine_);
      machine_.Work.ProgramRunning = false;
    }
    platform_.JoinWorker();
  }

  void SaveStateFile() {
    if (!stateFile_) return;
    std::string error;
    if (!SaveOnExit(machine_, *stateFile_, &error)) {
      ReportExitSaveFailure(stateFile_->string(), error, std::cerr);
    }
  }

  void HandleEvents() {
    while (!platform_.ExitRequested()) {
      if (platform_.TakeRedrawRequest() || repaint_) Paint();
      SDL_Event event;
      if (!SDL_WaitEvent(&event)) return;
      const auto lock = LockState(machine_);
      do {
        Handle(event);
      } while (!closed_ && SDL_PollEvent(&event));
      if (closed_) return;
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) PointerDown(event.button.x, event.button.y);
        return;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) Release(PressSource::Pointer);
        return;
      case SDL_KEYDOWN:
        KeyDown(event.key);
        return;
      case SDL_KEYUP:
        if (event.key.keysym.scancode == pressedKey_) Release(PressSource::Keyboard);
        return;
      case SDL_WINDOWEVENT:
        WindowChanged(event.window);
        return;
      default:
        if (const std::optional<TimerId> timer = platform_.LiveTimerOf(event)) {
          OnTimer(machine_, *timer);
        }
    }
  }

  void PointerDown(int x, int y) {
    if (source_ != PressSource::None) return;
    const std::optional<KeyCellId> cell = HitTest(transform_, x, y);
    Press(cell ? cell->column : -1, cell ? cell->row : 0, PressSource::Pointer);
  }

  void KeyDown(const SDL_KeyboardEvent& key) {
    if (key.repeat || source_ != PressSource::None) return;
    const std::optional<KeyCellId> cell = ShortcutCell(key.keysym, machine_);
    if (!cell) return;
    pressedKey_ = key.keysym.scancode;
    Press(cell->column, cell->row, PressSource::Keyboard);
  }

  void Press(int column, int row, PressSource source) {
    source_ = source;
    OnKeyPress(machine_, column, row);
    repaint_ = true;
  }

  void Release(PressSource source) {
    if (source_ != source) return;
    source_ = PressSource::None;
    pressedKey_ = SDL_SCANCODE_UNKNOWN;
    OnKeyRelease(machine_);
    repaint_ = true;
  }

  void WindowChanged(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        transform_ = TransformFor(window_);
        text_.Forget();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // The key-up of a held key would go to another window.
        Release(PressSource::Keyboard);
        break;
      default:
        break;
    }
    repaint_ = true;
  }

  void Paint() {
    const auto lock = LockState(machine_);
    painter_.Paint(machine_, transform_);
    repaint_ = false;
  }

  SDL_Window* window_;
  SdlPlatform platform_;
  MachineState machine_;
  TextPainter text_;
  FacePainter painter_;
  FaceTransform transform_;
  PressSource source_ = PressSource::None;
  SDL_Scancode pressedKey_ = SDL_SCANCODE_UNKNOWN;
  std::optional<std::filesystem::path> stateFile_;
  bool repaint_ = true;
  bool closed_ = false;
};

}  // namespace

int RunCalculatorWindow() {
  std::optional<FontFiles> fonts = FindFontFiles();
  if (!fonts) {
    std::cerr << "quillix: no font found: the calculator window needs DejaVuSans.ttf in "
                 "/usr/share/fonts/truetype/dejavu/ (Debian package fonts-dejavu-core)\n";
    return 1;
  }
  SdlLibraries libraries;
  if (!libraries.Ready()) return Fail("cannot start SDL");
  SaveOnHangUp();
  if (!HasVisibleDisplay()) {
    std::cerr << "quillix: no display to open the calculator window on (DISPLAY and "
                 "WAYLAND_DISPLAY are unset); quillix --keys runs without one\n";
    return 1;
  }
  OwnedWindow window = OpenWindow();
  if (!window) return Fail("cannot open the calculator window");
  OwnedRenderer renderer = CreateRenderer(window.get());
  if (!renderer) return Fail("cannot draw in the calculator window");
  {
    // The calculator goes before the renderer, whose textures it holds.
    CalculatorWindow calculator(window.get(), renderer.get(), std::move(*fonts));
    calculator.Run();
  }
  return 0;
}

}  // namespace quillix
