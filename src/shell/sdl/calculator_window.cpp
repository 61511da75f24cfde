/*
 * Opens the calculator window, feeds it events until it closes, and saves at the end.
 * RunCalculatorWindow takes what can refuse a start first (fonts, SDL, the one-window claim, the
 * state file), then loads the session and builds the window around it. CalculatorWindow's loop
 * passes mouse, keyboard, timer and size events to the session; the Update that comes back says
 * whether to resize the window or repaint it. Painting copies the session's canvas into a texture,
 * which is dropped whenever a new canvas is made. Between batches of events the loop polls the
 * session, serves accessibility clicks and writes the state file when due.
 */
#include "shell/sdl/calculator_window.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "shell/sdl/accessible_window.h"
#include "shell/sdl/display_loss.h"
#include "shell/sdl/keyboard_shortcuts.h"
#include "shell/sdl/sdl_platform.h"
#include "shell/sdl/window_start.h"
#include "shell/session.h"
#include "shell/software/software_canvas.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

constexpr const char* kTitle = "Quillix";
constexpr int kWindowNotCreated = 16;
// With the accessibility bridge the loop wakes for GLib: every 50 ms when
// the bus is quiet, every 5 ms for a second after it spoke, so that a
// screen reader's run of questions is answered at once.
constexpr int kQuietPump = 50;
constexpr int kBusyPump = 5;
constexpr Uint32 kBusyFor = 1000;

// One deleter serves the three SDL handles by overload; unique_ptr doesn't call it for a null
// handle, so a failed creation needs no cleanup.
struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <typename T>
using Owned = std::unique_ptr<T, SdlDeleter>;

// SDL's events turned into the session's verbs; the session's canvas shown.
class CalculatorWindow {
 public:
  CalculatorWindow(Session& session, SdlPlatform& platform, SDL_Window* window,
                   SDL_Renderer* renderer, std::shared_ptr<GlyphRenderer> glyphs)
      : session_(session), platform_(platform), window_(window), renderer_(renderer) {
    // The caller gets ownership of the canvas and canvas_ only borrows it, so both pointers change
    // together here. The factory is set before the first Resize below, so that a canvas made for
    // that size is already known to Present.
    session_.SetCanvasFactory([this, glyphs](int width, int height, double zoom) {
      auto canvas = std::make_unique<SoftwareCanvas>(width, height, zoom, glyphs);
      canvas_ = canvas.get();
      texture_.reset();  // sized for the canvas it showed
      return canvas;
    });
    int width = 0;
    int height = 0;
    // Asks for the real size, as the desktop may not have granted the one requested.
    SDL_GetWindowSize(window_, &width, &height);
    Show(session_.Resize(width, height));
    accessible_ = AccessibleWindow::Start(session_, [window] {
      Point origin;
      SDL_GetWindowPosition(window, &origin.x, &origin.y);
      return origin;
    });
  }

  // Until the window is closed or ON ends the calculator. The state file
  // is written as work is done, between events.
  void Run() {
    while (!session_.ExitRequested()) {
      Show(session_.Poll());
      PumpAccessibility();
      // Saving comes after the clicks, so the time it returns takes their work into account. No
      // value means nothing is due and the loop may sleep until an event; a timeout goes round
      // again to poll, pump and save.
      const std::optional<int> wait = WaitAtMost(SaveWhenDue());
      SDL_Event event;
      if (wait) {
        if (!SDL_WaitEventTimeout(&event, *wait)) continue;
      } else if (!SDL_WaitEvent(&event)) {
        // SDL_WaitEvent returns 0 on an error; the run then ends as if closed, and the caller
        // still saves.
        return;
      }
      // Empties the queue before the next poll or save, but stops as soon as the session asks to
      // exit, leaving later events unhandled.
      do {
        if (event.type == SDL_QUIT) return;
        Show(Handle(event));
      } while (!session_.ExitRequested() && SDL_PollEvent(&event));
    }
  }

 private:
  // A failing write is said once; the exit's save says it again, in a
  // message.
  std::optional<int> SaveWhenDue() {
    std::string error;
    const std::optional<int> due = session_.SaveWhenDue(error);
    if (!error.empty() && !saveFailureSaid_) {
      // Never reset, so a later failure stays silent here even after a write that worked.
      saveFailureSaid_ = true;
      std::cerr << "quillix: cannot write the state file " << session_.StateFile()->string() << " ("
                << error << "); trying again as work goes on\n";
    }
    TellAboutStateFile(session_);
    return due;
  }

  // What the bus asked for is done, and the keys clicked through it are
  // tapped, here between the window's events.
  void PumpAccessibility() {
    if (!accessible_) return;
    if (accessible_->Pump()) busySince_ = SDL_GetTicks();
    // The first pump brings the clicks in and the second sends out what the taps changed. A click
    // has no key-up of its own, so the release follows at once.
    for (const KeyCellId cell : accessible_->TakeClicks()) {
      Show(session_.PressCell(cell));
      Show(session_.Release(PressSource::Pen));
    }
    if (accessible_->Pump()) busySince_ = SDL_GetTicks();
  }

  // The shorter wait wins: with a save due in 200 ms a quiet bus gives 50, and one due in 20 gives
  // 20. The unsigned subtraction stays right when the tick counter wraps: from 4294967000 to 200
  // is 496 ms, still busy.
  std::optional<int> WaitAtMost(std::optional<int> saveDue) const {
    if (!accessible_) return saveDue;
    const int pump = SDL_GetTicks() - busySince_ < kBusyFor ? kBusyPump : kQuietPump;
    return saveDue ? std::min(*saveDue, pump) : pump;
  }

  Update Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return {};
        return session_.PenDown(event.button.x, event.button.y);
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return {};
        return session_.PenUp();
      case SDL_KEYDOWN: {
        const std::optional<PcKey> key = PcKeyOf(event.key.keysym);
        // A held key sends repeated key-downs, which are dropped. The scancode names the physical
        // key, so the key-up matches its press even if a modifier changed in between.
        if (event.key.repeat || !key) return {};
        return session_.KeyDown(*key, event.key.keysym.scancode);
      }
      case SDL_KEYUP:
        return session_.KeyUp(event.key.keysym.scancode);
      case SDL_WINDOWEVENT:
        return WindowChanged(event.window);
      default:
        if (IsRaiseRequest(event)) {
          SDL_RestoreWindow(window_);
          SDL_RaiseWindow(window_);
          return {};
        }
        if (const std::optional<TimerId> timer = platform_.LiveTimerOf(event)) {
          return session_.Timer(*timer);
        }
        return {};
    }
  }

  Update WindowChanged(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL also sends this for sizes set by the program, so a resize made in Show comes back to
        // the session here.
        return session_.Resize(event.data1, event.data2);
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (accessible_) accessible_->SetActive(true);
        return {};
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (accessible_) accessible_->SetActive(false);
        return session_.KeyboardLost();  // its key-up goes to another window
      case SDL_WINDOWEVENT_EXPOSED:
        // The picture is unchanged, so it is shown again without asking the session.
        return Update{true, std::nullopt};
      default:
        return {};
    }
  }

  void Show(const Update& update) {
    // Resized before painting, because Present centres the picture by the window's current size.
    if (update.resize) SDL_SetWindowSize(window_, update.resize->width, update.resize->height);
    if (update.repaint) Present();
  }

  void Present() {
    if (canvas_ == nullptr) return;
    const Picture& pixels = canvas_->Pixels();
    if (!texture_) {
      texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                       SDL_TEXTUREACCESS_STREAMING, pixels.pixelWidth,
                                       pixels.pixelHeight));
    }
    // The pitch is the bytes in one row. Pixels are copied unconverted, so Colour must keep the
    // four-byte layout of the texture's format.
    SDL_UpdateTexture(texture_.get(), nullptr, pixels.pixels.data(),
                      pixels.pixelWidth * static_cast<int>(sizeof(Colour)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // A 460-pixel picture in a 500-pixel window starts at 20, with black on both sides; in a
    // 400-pixel window it starts at -30 and loses 30 at each edge.
    const SDL_Rect target{(width - pixels.pixelWidth) / 2, (height - pixels.pixelHeight) / 2,
                          pixels.pixelWidth, pixels.pixelHeight};
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  Session& session_;
  SdlPlatform& platform_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SoftwareCanvas* canvas_ = nullptr;
  // Belongs to the renderer, so it must be destroyed before it.
  Owned<SDL_Texture> texture_;
  bool saveFailureSaid_ = false;
  std::unique_ptr<AccessibleWindow> accessible_;
  Uint32 busySince_ = 0;
};

}  // namespace

int RunCalculatorWindow(const WindowOptions& options) {
  std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    std::cerr << "quillix: " << MissingFontsAdvice() << "\n";
    return 1;
  }
  std::shared_ptr<GlyphRenderer> glyphs = MakeGlyphRenderer(*fonts);
  SdlSystem system;
  if (const int failed = system.Start()) return failed;
  InstanceClaim claim = ClaimTheWindow();
  if (claim.otherRuns) return kAnotherWindowRuns;

  WindowStateFile state;
  if (const int refused = ClaimStateFile(options, state)) return refused;

  SdlPlatform platform;
  Session session(platform, options.screen, options.skin);
  // The session takes the lock before Start reads the file, so the file is held while it loads.
  session.HoldStateFileLock(std::move(state.lock), kWindowHolder);
  const StartUpReport report = session.Start(state.file, options.layout);
  // Returns before SaveAtEnd, so a refused file is not overwritten by the exit's save.
  if (state.file && report.load.outcome == LoadOutcome::Refused) {
    return RefuseStateFile(state.file->string(), report.load.problem);
  }
  if (session.StateFile()) ReportStartUp(report, session.StateFile()->string(), std::cerr);
  // Set up once the state is loaded, and declared after the session so that it lets go of the
  // session before that is destroyed.
  const SaveWhenTheDisplayGoes displayLoss(session);

  const std::optional<std::filesystem::path> settingsFile = WindowSettingsPath();
  const WindowSettings settings =
      settingsFile ? LoadWindowSettings(*settingsFile) : WindowSettings{};
  const WindowStart start = PlanWindow(session, options, settings);
  Owned<SDL_Window> window(SDL_CreateWindow(kTitle, start.x, start.y, start.size.width,
                                            start.size.height,
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
  if (!window) return FailWith("cannot open the calculator window", kWindowNotCreated);
  SetIcon(window.get());
  SDL_SetWindowMinimumSize(window.get(), start.minimum.width, start.minimum.height);
  Owned<SDL_Renderer> renderer(CreateRenderer(window.get()));
  if (!renderer) return FailWith("cannot draw in the calculator window", kWindowNotCreated);
  if (claim.guard) claim.guard->Listen(PostRaiseRequest);
  {
    // The block destroys the calculator, and its texture, while the renderer and window still
    // live; SaveAtEnd then reads the window.
    CalculatorWindow calculator(session, platform, window.get(), renderer.get(), glyphs);
    if (options.started) options.started();
    calculator.Run();
  }
  return SaveAtEnd(session, window.get(), settingsFile);
}

}  // namespace quillix
