#pragma once

// A state file's program memory as text, from the command line:
// --list-program prints its listing, --load-program replaces it with the
// steps of a listing. A listing that cannot be read or used changes nothing:
// it is checked whole before the state file is touched.

#include <iosfwd>

#include "shell/batch/command_line.h"

namespace quillix {

// The listing of the program in --state FILE (the window's state file
// without it) on `out`; the state file is only read. The exit status.
int ListProgram(const CommandLine& o, std::ostream& out, std::ostream& err);
// Program memory of the state file becomes the listing's steps (from the
// file --load-program names, or standard input for "-"), and the file is
// saved. The exit status: 2 for a listing that cannot be read or used, its
// line and text said.
int LoadProgram(const CommandLine& o, std::ostream& err);

}  // namespace quillix
