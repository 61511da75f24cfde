#pragma once

// What a session asks of the shell it runs under, beyond the engine's own
// platform: the requests the engine left for the shell (redraw, rebuild,
// exit) and the end of the worker. Each shell (batch, window, browser)
// implements it; the session decides what to do with the requests.

#include "core/platform.h"

namespace quillix {

class ShellPlatform : public Platform {
 public:
  // True once after any number of redraw requests.
  virtual bool TakeRedrawRequest() = 0;
  // True once after any number of requests to rebuild the face.
  virtual bool TakeRebuildRequest() = 0;
  virtual bool ExitRequested() const = 0;
  // Waits for the worker to end; the caller has stopped the run.
  virtual void JoinWorker() = 0;
};

}  // namespace quillix
