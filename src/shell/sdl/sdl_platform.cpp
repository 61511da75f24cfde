#include "shell/sdl/sdl_platform.h"

#include <SDL_syswm.h>

#include "keys/program_listing.h"
#include "shell/sdl/x11_clipboard.h"

namespace quillix {
namespace {

// A tick carries everything it needs in the timer's parameter, so the timer
// thread never touches memory the event loop may free: the event type, the
// engine's timer id and the generation of that start.
struct TickCode {
  std::uint32_t eventType;
  int timerId;
  std::uint8_t generation;
};

void* EncodeTick(const TickCode& code) {
  const std::uintptr_t packed = (static_cast<std::uintptr_t>(code.eventType & 0xFFFFu) << 16) |
                                (static_cast<std::uintptr_t>(code.timerId & 0xFF) << 8) |
                                code.generation;
  return reinterpret_cast<void*>(packed);
}

// SDL numbers its registered event types from SDL_USEREVENT up to 0xFFFF, so
// the type survives the sixteen bits it is packed into.
std::uint32_t PackedEventType(void* param) {
  return static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(param) >> 16) & 0xFFFFu);
}

// Runs on SDL's timer thread: it only posts the tick to the event loop.
Uint32 PostTick(Uint32 interval, void* param) {
  SDL_Event event{};
  event.type = PackedEventType(param);
  event.user.code = static_cast<Sint32>(reinterpret_cast<std::uintptr_t>(param) & 0xFFFFu);
  SDL_PushEvent(&event);
  return interval;  // the engine's timers repeat until it stops them
}

// As long as SDL waits for a clipboard's owner to answer.
constexpr std::chrono::milliseconds kClipboardPatience{1000};

// The X window of the calculator, when it runs on X: the one with the
// keyboard, as it is when a paste key is pressed.
std::optional<unsigned long> CalculatorX11Window() {
  SDL_Window* window = SDL_GetKeyboardFocus();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return info.info.x11.window;
}

}  // namespace

SdlPlatform::SdlPlatform() : tickEventType_(SDL_RegisterEvents(1)) {}

SdlPlatform::~SdlPlatform() {
  for (const auto& [id, timer] : timers_) SDL_RemoveTimer(timer.sdlId);
}

std::int64_t SdlPlatform::NowMilliseconds() {
  return static_cast<std::int64_t>(SDL_GetTicks64());
}

void SdlPlatform::StartTimer(TimerId id, int milliseconds) {
  StopTimer(id);
  if (tickEventType_ == static_cast<std::uint32_t>(-1)) return;  // SDL had no event type left
  const std::uint8_t generation = nextGeneration_++;
  const TickCode code{tickEventType_, static_cast<int>(id), generation};
  const SDL_TimerID sdlId = SDL_AddTimer(static_cast<Uint32>(milliseconds > 0 ? milliseconds : 1),
                                         PostTick, EncodeTick(code));
  if (sdlId != 0) timers_[id] = RunningTimer{sdlId, generation};
}

void SdlPlatform::StopTimer(TimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  SDL_RemoveTimer(it->second.sdlId);
  timers_.erase(it);
}

std::optional<TimerId> SdlPlatform::LiveTimerOf(const SDL_Event& event) const {
  if (event.type != tickEventType_ || event.user.code < 0) return std::nullopt;
  const auto timerId = static_cast<TimerId>((event.user.code >> 8) & 0xFF);
  const auto generation = static_cast<std::uint8_t>(event.user.code & 0xFF);
  const auto it = timers_.find(timerId);
  if (it == timers_.end() || it->second.generation != generation) return std::nullopt;
  return timerId;
}

void SdlPlatform::SetClipboardText(const std::string& text) {
  SDL_SetClipboardText(text.c_str());
}

// Read with its length where X allows it, so that a NUL inside or a size
// beyond any listing is seen and refused instead of cutting the text short.
// SDL's C string is what is left for another desktop and for the text the
// calculator put there itself (it holds no NUL).
std::optional<std::string> SdlPlatform::ClipboardText() {
  if (const std::optional<unsigned long> self = CalculatorX11Window()) {
    X11ClipboardRead read = ReadX11Clipboard(*self, kClipboardPatience, kLargestListingBytes);
    if (read.readable) return std::move(read.text);
  }
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  SDL_free(text);
  return copy;
}

void SdlPlatform::RequestRedraw() {
  redrawRequested_ = true;
  if (std::this_thread::get_id() == eventThread_) return;
  SDL_Event wake{};
  wake.type = tickEventType_;
  wake.user.code = -1;  // names no timer: the loop only wakes and repaints
  SDL_PushEvent(&wake);
}

bool SdlPlatform::TakeRedrawRequest() {
  return redrawRequested_.exchange(false);
}

}  // namespace quillix
