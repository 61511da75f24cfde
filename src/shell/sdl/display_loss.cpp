#include "shell/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "shell/exit_status.h"

namespace quillix {
namespace {

constexpr int kDisplayLost = 1;

Session* sessionToSave = nullptr;
// The exit's save failed and was said: a lost display only ends the window.
bool saveFailureSaid = false;
pid_t windowProcess = 0;

// Xlib calls this on the event loop's thread when the connection breaks;
// it must not return, or Xlib ends the process itself.
int OnDisplayLost(Display*) {
  // SDL's message box runs in a child of the window that shares this
  // handler: the window alone speaks and saves.
  if (::getpid() != windowProcess) std::_Exit(kExitStateNotWritten);
  std::cerr << "quillix: the connection to the display was lost";
  if (saveFailureSaid) {
    std::cerr << std::endl;
    std::_Exit(kExitStateNotWritten);
  }
  std::string error;
  const bool saved = sessionToSave == nullptr || sessionToSave->Save(error);
  if (sessionToSave != nullptr) {
    std::cerr << (saved ? "; the state file was written"
                        : "; the state file could not be written (" + error + ")");
  }
  std::cerr << std::endl;
  if (sessionToSave != nullptr) {
    if (const std::optional<std::string> notice = sessionToSave->TakeStateFileNotice()) {
      std::cerr << "quillix: " << *notice << std::endl;
    }
  }
  std::_Exit(saved ? kDisplayLost : kExitStateNotWritten);
}

}  // namespace

SaveWhenTheDisplayGoes::SaveWhenTheDisplayGoes(Session& session) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  sessionToSave = &session;
  windowProcess = ::getpid();
  XSetIOErrorHandler(OnDisplayLost);
}

void DisplayLossAfterFailedSave() {
  saveFailureSaid = true;
}

// The display still ends the process when it goes now, with nothing to save.
SaveWhenTheDisplayGoes::~SaveWhenTheDisplayGoes() {
  sessionToSave = nullptr;
}

}  // namespace quillix
