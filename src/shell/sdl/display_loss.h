#pragma once

// The window's last act when its display goes away (an X server that dies,
// a dropped remote session): the state is saved and the process ends, as
// Xlib would end it anyway once its connection is gone.

#include "shell/session.h"

namespace quillix {

// While it lives, a lost X display saves `session`'s state file and ends
// the process with 1 (4 when the state could not be written). Other video
// drivers are left as they are.
class SaveWhenTheDisplayGoes {
 public:
  explicit SaveWhenTheDisplayGoes(Session& session);
  ~SaveWhenTheDisplayGoes();
  SaveWhenTheDisplayGoes(const SaveWhenTheDisplayGoes&) = delete;
  SaveWhenTheDisplayGoes& operator=(const SaveWhenTheDisplayGoes&) = delete;
};

// The exit's save failed and the user has been told: a display lost while
// that message shows ends the window with 4, saying only that it was lost.
void DisplayLossAfterFailedSave();

}  // namespace quillix
