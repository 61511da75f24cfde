#include "shell/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillix {
namespace {

// clang-format off
EM_JS(void, js_copy_text, (const char* text), {
  quillixShell.copyText(UTF8ToString(text));
});
EM_JS(void, js_show_help, (), {
  quillixShell.showHelp();
});
// clang-format on

}  // namespace

std::int64_t WebPlatform::NowMilliseconds() {
  return static_cast<std::int64_t>(std::floor(emscripten_get_now()));
}

void WebPlatform::StartTimer(TimerId id, int milliseconds) {
  timers_[id] = Timer{NowMilliseconds() + milliseconds, milliseconds};
}

void WebPlatform::StopTimer(TimerId id) {
  timers_.erase(id);
}

void WebPlatform::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  js_copy_text(text.c_str());
}

void WebPlatform::ShowHelp() {
  js_show_help();
}

bool WebPlatform::RunSlice(std::int64_t deadline) {
  if (!run_) return false;
  // The run may start the next worker as it ends (SOLVE's R/S): that one is
  // kept for the next slice.
  WorkerRun run = std::move(run_);
  run_ = nullptr;
  const bool more = run(SliceLimit{-1, deadline});
  if (more && !run_) run_ = std::move(run);
  return static_cast<bool>(run_);
}

std::optional<TimerId> WebPlatform::DueTimer() {
  const std::int64_t now = NowMilliseconds();
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due <= now &&
        (earliest == timers_.end() || it->second.due < earliest->second.due)) {
      earliest = it;
    }
  }
  if (earliest == timers_.end()) return std::nullopt;
  Timer& t = earliest->second;
  t.due = std::max(t.due + (t.interval > 0 ? t.interval : 1), now);
  return earliest->first;
}

int WebPlatform::MillisecondsToNextTimer() {
  if (timers_.empty()) return -1;
  std::int64_t next = timers_.begin()->second.due;
  for (const auto& [id, t] : timers_) next = std::min(next, t.due);
  return static_cast<int>(std::max<std::int64_t>(0, next - NowMilliseconds()));
}

}  // namespace quillix
