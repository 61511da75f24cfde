#pragma once

// The exit statuses batch mode and the window share, as the manual page
// lists them.

namespace quillix {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStateNotWritten = 4;  // the state file could not be written
inline constexpr int kExitOutputFailed = 5;
inline constexpr int kExitStateFileInUse = 7;

}  // namespace quillix
