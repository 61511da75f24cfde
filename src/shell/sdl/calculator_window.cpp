#include "shell/sdl/calculator_window.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "core/screens.h"
#include "core/state.h"
#include "core/state_lock.h"
#include "core/statefile.h"
#include "keys/dispatch.h"
#include "keys/machine.h"
#include "shell/data_directory.h"
#include "shell/face/face_view.h"
#include "shell/face/hit_test.h"
#include "shell/face/information_screens.h"
#include "shell/sdl/keyboard_shortcuts.h"
#include "shell/sdl/sdl_platform.h"
#include "shell/single_instance.h"
#include "shell/software/software_canvas.h"
#include "shell/state_file_messages.h"
#include "shell/window_settings.h"

namespace quillix {
namespace {

constexpr const char* kTitle = "Quillix";
constexpr double kShareOfDesktop = 0.85;
// Steps of Ctrl+plus and Ctrl+minus.
constexpr double kZoomStep = 0.5;

// SDL for the lifetime of the window.
class SdlLibraries {
 public:
  SdlLibraries() : ready_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) {}
  ~SdlLibraries() { SDL_Quit(); }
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

struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using OwnedTexture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// The first window: the largest whole zoom that fits most of the desktop, so
// the face is pixel-exact and comfortable on any screen, HiDPI included.
double StartZoom(int faceWidth, int faceHeight) {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return kSmallestZoom;
  const double fits =
      std::min(kShareOfDesktop * desktop.w / faceWidth, kShareOfDesktop * desktop.h / faceHeight);
  return std::clamp(std::floor(fits), kSmallestZoom, kLargestZoom);
}

OwnedWindow OpenWindow(int faceWidth, int faceHeight) {
  const double zoom = StartZoom(faceWidth, faceHeight);
  OwnedWindow window(SDL_CreateWindow(
      kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(faceWidth * zoom),
      static_cast<int>(faceHeight * zoom), SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
  if (window) {
    SDL_SetWindowMinimumSize(window.get(), static_cast<int>(faceWidth * kSmallestZoom),
                             static_cast<int>(faceHeight * kSmallestZoom));
  }
  return window;
}

OwnedRenderer CreateRenderer(SDL_Window* window) {
  OwnedRenderer renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  return renderer;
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

// The event a second start's request turns into, so that the window comes to
// the front on the event loop's thread.
Uint32 RaiseEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// One window per user: a second start raises the first and ends with 255.
// Without a lock the window still runs, and says what is missing.
std::unique_ptr<InstanceGuard> ClaimTheWindow(InstanceGuard::Claim& claim) {
  std::string error;
  const std::optional<std::filesystem::path> data = DataDirectory(error);
  const std::filesystem::path directory = InstanceDirectoryFrom(
      std::getenv("XDG_RUNTIME_DIR"), data ? *data : std::filesystem::temp_directory_path());
  std::unique_ptr<InstanceGuard> guard = InstanceGuard::TryClaim(directory, claim, error);
  if (claim == InstanceGuard::Claim::Unavailable) {
    std::cerr << "quillix: " << error << "; a second window will not be noticed\n";
  }
  return guard;
}

// Exit statuses of the window.
constexpr int kNoWindowSystem = 1;
constexpr int kWindowNotCreated = 16;
constexpr int kAnotherWindowRuns = 255;

int Fail(const char* what, int status = kNoWindowSystem) {
  std::cerr << "quillix: " << what << ": " << SDL_GetError() << "\n";
  return status;
}

// Where the key being held came from: a pointer and a physical key must not
// release each other's press.
enum class PressSource { None, Pointer, Keyboard };

class CalculatorWindow {
 public:
  CalculatorWindow(SDL_Window* window, SDL_Renderer* renderer, FaceFontFiles fonts)
      : window_(window),
        renderer_(renderer),
        fonts_(std::move(fonts)),
        machine_(platform_),
        view_(kDefaultScreen) {
    StartWithDefaults(machine_);
    StartFromStateFile();
    machine_.Work.LayoutType = LayoutFor(view_.ScreenOf(), machine_.Mode.LayoutIndex);
    FitToWindow();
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
      {
        const auto lock = LockState(machine_);
        if (platform_.TakeRebuildRequest()) FitToWindow();
        if (platform_.TakeRedrawRequest()) DrawScreen();
        if (repaint_) Paint();
      }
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
        if (event.type == RaiseEventType()) {
          SDL_RestoreWindow(window_);
          SDL_RaiseWindow(window_);
          return;
        }
        if (const std::optional<TimerId> timer = platform_.LiveTimerOf(event)) {
          OnTimer(machine_, *timer);
        }
    }
  }

  // A window point back to the handheld's screen pixels, then its hit test.
  void PointerDown(int x, int y) {
    if (source_ != PressSource::None) return;
    const int sx = static_cast<int>(std::floor((x - offsetX_) / zoom_));
    const int sy = static_cast<int>(std::floor((y - offsetY_) / zoom_));
    if (machine_.Work.ScreenState != kCalculatorScreen) {
      // The memory window and the keystrokes page take the tap themselves.
      WindowScreenTap(machine_, view_.Layout(), view_.ScreenOf().scale, sx, sy);
      repaint_ = true;
      return;
    }
    const std::optional<KeyHit> hit = HitTest(view_.Layout(), view_.ScreenOf().scale, sx, sy);
    Press(hit ? hit->column : -1, hit ? hit->row : 0, PressSource::Pointer);
  }

  void KeyDown(const SDL_KeyboardEvent& key) {
    if (key.repeat || source_ != PressSource::None) return;
    const std::optional<PcKey> pcKey = PcKeyOf(key.keysym);
    if (!pcKey) return;
    const KeyAction action = ActionOf(*pcKey, machine_);
    if (action.command) {
      RunCommand(*action.command);
      return;
    }
    if (!action.cell) return;
    pressedKey_ = key.keysym.scancode;
    Press(action.cell->column, action.cell->row, PressSource::Keyboard);
  }

  void RunCommand(WindowCommand command) {
    switch (command) {
      case WindowCommand::Copy:
        CopyToDesktop(machine_);
        break;
      case WindowCommand::Paste:
        PasteFromDesktop(machine_);
        break;
      case WindowCommand::Help:
        platform_.ShowHelp();
        return;
      case WindowCommand::ZoomIn:
        ZoomTo(std::floor(zoom_ / kZoomStep + 1e-9) * kZoomStep + kZoomStep);
        return;
      case WindowCommand::ZoomOut:
        ZoomTo(std::ceil(zoom_ / kZoomStep - 1e-9) * kZoomStep - kZoomStep);
        return;
      case WindowCommand::ZoomReset:
        ZoomTo(StartZoom(FaceWidthInPixels(), FaceHeightInPixels()));
        return;
    }
    DrawScreen();
  }

  void Press(int column, int row, PressSource source) {
    source_ = source;
    OnKeyPress(machine_, column, row);
    if (machine_.Press.pressed && machine_.Work.ScreenState == 0) {
      view_.DrawKeyPressed(*canvas_, machine_.Press.cell);
    }
    DrawScreen();
  }

  void Release(PressSource source) {
    if (source_ != source) return;
    source_ = PressSource::None;
    pressedKey_ = SDL_SCANCODE_UNKNOWN;
    const PressState press = machine_.Press;
    const int screenBefore = machine_.Work.ScreenState;
    OnKeyRelease(machine_);
    if (machine_.Work.ScreenState != screenBefore) {
      repaint_ = true;
      return;
    }
    if (press.pressed && screenBefore == 0) view_.DrawKeyReleased(*canvas_, press.cell);
    DrawScreen();
  }

  void WindowChanged(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        FitToWindow();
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

  int FaceWidthInPixels() const {
    return FaceSizeOf(machine_.Work.LayoutType).width * view_.ScreenOf().scale;
  }
  int FaceHeightInPixels() const {
    return FaceSizeOf(machine_.Work.LayoutType).height * view_.ScreenOf().scale;
  }

  // The window takes the face's size at that zoom; the size change then
  // lays the face out again.
  void ZoomTo(double zoom) {
    zoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(FaceWidthInPixels() * zoom)),
                      static_cast<int>(std::lround(FaceHeightInPixels() * zoom)));
  }

  // The face fills the window at one zoom, centred; its canvas has the
  // window's resolution, so text is rendered at the size it is seen.
  void FitToWindow() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const int faceWidth = FaceWidthInPixels();
    const int faceHeight = FaceHeightInPixels();
    // Bounded, so that no window size can make the canvas take unbounded memory.
    zoom_ = std::clamp(
        std::min(static_cast<double>(width) / faceWidth, static_cast<double>(height) / faceHeight),
        0.1, kLargestZoom);
    canvas_ = std::make_unique<SoftwareCanvas>(faceWidth, faceHeight, zoom_, fonts_);
    const Picture& pixels = canvas_->Pixels();
    texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                     SDL_TEXTUREACCESS_STREAMING, pixels.pixelWidth,
                                     pixels.pixelHeight));
    offsetX_ = (width - pixels.pixelWidth) / 2;
    offsetY_ = (height - pixels.pixelHeight) / 2;
    view_.Relayout(*canvas_, machine_);
    repaint_ = true;
  }

  // The drawing functions run with the machine locked.
  void Paint() {
    view_.Paint(*canvas_, machine_);
    repaint_ = false;
    Present();
  }

  // After a key or a tick: the display, annunciators and stack window.
  void DrawScreen() {
    view_.DrawScreen(*canvas_, machine_);
    Present();
  }

  void Present() {
    const Picture& pixels = canvas_->Pixels();
    SDL_UpdateTexture(texture_.get(), nullptr, pixels.pixels.data(),
                      pixels.pixelWidth * static_cast<int>(sizeof(Colour)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{offsetX_, offsetY_, pixels.pixelWidth, pixels.pixelHeight};
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  FaceFontFiles fonts_;
  SdlPlatform platform_;
  MachineState machine_;
  FaceView view_;
  std::unique_ptr<SoftwareCanvas> canvas_;
  OwnedTexture texture_;
  double zoom_ = 1.0;
  int offsetX_ = 0;
  int offsetY_ = 0;
  PressSource source_ = PressSource::None;
  SDL_Scancode pressedKey_ = SDL_SCANCODE_UNKNOWN;
  std::optional<std::filesystem::path> stateFile_;
  bool repaint_ = true;
  bool closed_ = false;
};

}  // namespace

int RunCalculatorWindow() {
  std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    std::cerr << "quillix: " << MissingFontsAdvice() << "\n";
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
  InstanceGuard::Claim claim = InstanceGuard::Claim::Unavailable;
  const std::unique_ptr<InstanceGuard> guard = ClaimTheWindow(claim);
  if (claim == InstanceGuard::Claim::OtherRunning) return kAnotherWindowRuns;
  const FaceSize face = FaceSizeOf(kLayoutPortrait);
  OwnedWindow window =
      OpenWindow(face.width * kDefaultScreen.scale, face.height * kDefaultScreen.scale);
  if (!window) return Fail("cannot open the calculator window", kWindowNotCreated);
  OwnedRenderer renderer = CreateRenderer(window.get());
  if (!renderer) return Fail("cannot draw in the calculator window", kWindowNotCreated);
  if (guard) {
    guard->Listen([] {
      SDL_Event raise{};
      raise.type = RaiseEventType();
      SDL_PushEvent(&raise);
    });
  }
  {
    // The calculator goes before the renderer, whose textures it holds.
    CalculatorWindow calculator(window.get(), renderer.get(), std::move(*fonts));
    calculator.Run();
  }
  return 0;
}

}  // namespace quillix
