#pragma once

// Files that survive a crash: reading a file's start, replacing one whole or not at all, and
// moving an unusable one aside. Knows nothing of what the files hold.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillix {

enum class ReadOutcome { Read, Missing, Unreadable };

struct FileStart {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::vector<std::uint8_t> bytes;
  std::string error;  // why an existing file could not be read
};

// The first `maxBytes` bytes of a regular file (fewer when it is shorter).
FileStart ReadFileStart(const std::filesystem::path& file, std::size_t maxBytes);

// Whether the file can be replaced: it is missing or a regular file (the
// one a symbolic link leads to); false with the reason for a directory, a
// FIFO, a device or a socket, which are never opened, written or renamed over.
bool CanReplace(const std::filesystem::path& file, std::string& error);

// Writes the new contents onto an open descriptor; false with the reason.
using ContentWriter = std::function<bool(int fd, std::string& error)>;

// Who may read a file that did not exist before: only its owner, or whoever
// the user's umask lets.
enum class NewFileAccess { OwnerOnly, AsUmaskAllows };

// Replaces the file's contents so that a crash, a full disk or a failed write
// leaves either the old file or the new one, each whole: the contents go to
// a temporary file beside it, reach the disk, and only then take its name.
// A symbolic link stays a link: the file it leads to is the one replaced.
// The new file keeps the old one's mode, owner and group; a file of another
// user that cannot be given back to them is left alone. The file named is
// never removed, whatever fails. Temporaries left by a save that was killed
// midway are removed.
bool ReplaceFileWith(const std::filesystem::path& file, const ContentWriter& write,
                     NewFileAccess access, std::string& error);
bool ReplaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                 std::string& error);

// The name FILE + suffix beside the file: where that passes the longest
// name a directory takes, FILE is cut short and a hash of the whole name
// keeps it apart from its neighbours, so every caller finds the same name.
std::filesystem::path SiblingName(const std::filesystem::path& file, std::string_view suffix);

// Writes a new file whole (beside it, flushed, then given its name) without
// ever taking the name of one that exists: false with `existed` set when
// the name is taken, false with the reason when the write failed.
bool WriteNewFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  bool& existed, std::string& error);

// Renames the file (the one a symbolic link leads to) to the first free name of file.bad,
// file.bad.2 ... file.bad.99 beside it, so that nothing overwrites it; the new name, or nothing
// (with the reason) when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string& error);

}  // namespace quillix
