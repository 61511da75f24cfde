#pragma once

// Programs as files from the window: a listing opened (through a file
// dialog or dropped on the face) replaces the program after asking when
// there is one; the program saved as a listing, the file replaced whole.

#include <QWidget>
#include <filesystem>

#include "shell/session.h"

namespace quillix {

// Reads the listing in `file` and, once the user agrees to replace the
// program there is, loads it; what went wrong is said in a message.
// `show` takes what the load asks of the window.
void OpenProgramFile(QWidget* window, Session& session, const std::filesystem::path& file,
                     const std::function<void(const Update&)>& show);
// Asks for a file, then opens it.
void ChooseProgramFile(QWidget* window, Session& session,
                       const std::function<void(const Update&)>& show);
// Asks where, then writes the program's listing there.
void SaveProgramFile(QWidget* window, Session& session);

}  // namespace quillix
