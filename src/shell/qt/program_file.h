#pragma once

// Programs as files from the window: a listing opened (through a file
// dialog or dropped on the face, as a file or a program link) replaces the program after asking
// when there is one; the program saved as a listing, the file replaced whole.

#include <QWidget>
#include <filesystem>
#include <string>

#include "shell/session.h"

namespace quillix {

// Reads the listing in `file` and, once the user agrees to replace the
// program there is, loads it; what went wrong is said in a message.
// `show` takes what the load asks of the window.
void OpenProgramFile(QWidget* window, Session& session, const std::filesystem::path& file,
                     const std::function<void(const Update&)>& show);
// Loads the listing a program link (a page address with "#program=")
// carries, as a file's, asking first when there is a program.
void OpenProgramLink(QWidget* window, Session& session, const std::string& link,
                     const std::function<void(const Update&)>& show);
// Asks for a file, then opens it.
void ChooseProgramFile(QWidget* window, Session& session,
                       const std::function<void(const Update&)>& show);
// Asks where, then writes the program's listing there.
void SaveProgramFile(QWidget* window, Session& session);

}  // namespace quillix
