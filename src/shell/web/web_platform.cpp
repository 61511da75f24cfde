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

void WebPlatform::JoinWorker() {
  while (run_) RunSlice(NowMilliseconds() + 1000);
}

std::optional<int> WebPlatform::MillisecondsToNextTimer() {
  const std::optional<std::int64_t> due = timers_.NextDue();
  if (!due) return std::nullopt;
  return static_cast<int>(std::max<std::int64_t>(0, *due - NowMilliseconds()));
}

}  // namespace quillix
