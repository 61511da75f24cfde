#pragma once

// The command line of both shells: batch mode's options and the window's,
// checked in full before anything is run or any file touched.

#include <iosfwd>
#include <optional>
#include <string>

#include "shell/face/face_view.h"
#include "shell/face/screen.h"

namespace quillix {

inline constexpr double kDefaultTimeoutSeconds = 60.0;
// Longer would overflow the clock's durations; no run needs more.
inline constexpr double kLongestTimeoutSeconds = 1e6;
// How long batch mode waits for the state file that another calculator
// holds.
inline constexpr double kDefaultLockTimeoutSeconds = 5.0;

struct CommandLine {
  std::string keys;
  bool haveKeys = false;
  bool json = false;
  bool tape = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> state;
  std::optional<std::string> clipboard;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  double lockTimeoutSeconds = kDefaultLockTimeoutSeconds;
  std::optional<Screen> screen;  // set once parsed: the one asked for or the layout's
  std::optional<int> layout;
  std::optional<double> zoom;
  std::optional<std::string> screenshot;
  std::optional<std::string> skin;
  bool listProgram = false;
  std::optional<std::string> loadProgram;  // a listing's file, "-" for standard input
};

// False, with the reason on `err`, for anything malformed, unknown or out of
// range.
bool ParseCommandLine(int argc, char** argv, CommandLine& o, std::ostream& err);
// The options that only batch mode takes, asked for without --keys: the
// first one's name, else nothing.
std::optional<std::string> BatchOnlyOptionWithoutKeys(const CommandLine& o);
void PrintUsage(std::ostream& out);
// The user's skin for the screen class; the default skin when none is asked
// for; nothing, with the reason on `err`, when the asked skin cannot be found.
std::optional<UserSkin> FindSkin(const CommandLine& o, std::ostream& err);

}  // namespace quillix
