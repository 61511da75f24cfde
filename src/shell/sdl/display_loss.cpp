#include "shell/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace quillix {
namespace {

constexpr int kDisplayLost = 1;
constexpr int kStateNotWritten = 4;

Session* sessionToSave = nullptr;

// Xlib calls this on the event loop's thread when the connection breaks;
// it must not return, or Xlib ends the process itself.
int OnDisplayLost(Display*) {
  std::cerr << "quillix: the connection to the display was lost";
  std::string error;
  const bool saved = sessionToSave == nullptr || sessionToSave->Save(error);
  if (sessionToSave != nullptr) {
    std::cerr << (saved ? "; the state file was written"
                        : "; the state file could not be written (" + error + ")");
  }
  std::cerr << std::endl;
  std::_Exit(saved ? kDisplayLost : kStateNotWritten);
}

}  // namespace

SaveWhenTheDisplayGoes::SaveWhenTheDisplayGoes(Session& session) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  sessionToSave = &session;
  XSetIOErrorHandler(OnDisplayLost);
}

// The display still ends the process when it goes now, with nothing to save.
SaveWhenTheDisplayGoes::~SaveWhenTheDisplayGoes() {
  sessionToSave = nullptr;
}

}  // namespace quillix
