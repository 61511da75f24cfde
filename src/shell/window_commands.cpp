/*
 * Maps each window command to its fixed English name through one switch; the views point at string
 * literals, so callers may keep them.
 */
#include "shell/window_commands.h"

namespace quillix {

std::string_view CommandName(WindowCommand command) {
  switch (command) {
    case WindowCommand::Copy:
      return "Copy X";
    case WindowCommand::Paste:
      return "Paste into X";
    case WindowCommand::CopyProgram:
      return "Copy the program";
    case WindowCommand::PasteProgram:
      return "Paste a program (in program mode)";
    case WindowCommand::ZoomIn:
      return "Zoom in";
    case WindowCommand::ZoomOut:
      return "Zoom out";
    case WindowCommand::ZoomReset:
      return "Actual size";
    case WindowCommand::Turn:
      return "Turn the calculator";
    case WindowCommand::Help:
      return "Help";
    case WindowCommand::Quit:
      return "Quit";
    case WindowCommand::Undo:
      return "Undo";
    case WindowCommand::Redo:
      return "Redo";
  }
  // Reached only by a value outside the cases above, which gets an empty name. Without a default
  // label, compilers can warn when a new command has no case.
  return {};
}

}  // namespace quillix
