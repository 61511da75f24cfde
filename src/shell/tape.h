#pragma once

// The tape: one entry for each operation done, the keys that made it (named as the program
// listing names them) and X afterwards as the display showed it. Bounded to the last
// kTapeEntries entries; kept in a file of its own beside the state file, and given out as text
// or CSV. Reading the file trusts nothing in it.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillix {

struct TapeEntry {
  std::string keys;    // "3 +", "f FIX 4", "RCL .1"
  std::string result;  // "5.0000", "3.0000 + 4.0000i", "ERROR 0"
  // X's real part as "%.10G" when X was a number: what recalling the entry
  // pastes. Empty after a message or with a matrix in X.
  std::string value;
  bool operator==(const TapeEntry&) const = default;
};

inline constexpr std::size_t kTapeEntries = 1000;
// Longer keys or results are cut to this many bytes (a long program run's
// keys are few; a file's line is never trusted to be short).
inline constexpr std::size_t kTapeFieldBytes = 240;

class Tape {
 public:
  void Add(TapeEntry entry);
  void Clear();
  const std::deque<TapeEntry>& Entries() const { return entries_; }
  void Replace(std::vector<TapeEntry> entries);
  // Counts every change, so that a saver can tell whether the file is behind.
  std::uint64_t Version() const { return version_; }

 private:
  std::deque<TapeEntry> entries_;
  std::uint64_t version_ = 0;
};

// One entry a line: the keys, padded to a column, then the result.
std::string TapeLine(const TapeEntry& e);
std::string TapeAsText(const std::deque<TapeEntry>& entries);
// "keys,x,value" then one quoted row per entry, lines ended by CR LF.
std::string TapeAsCsv(const std::deque<TapeEntry>& entries);

// The tape file's bytes: a first line naming the format, then one entry a
// line, its keys, result and value separated by tabs.
std::string EncodeTapeFile(const std::deque<TapeEntry>& entries);
// The entries of a tape file's bytes; lines that are no entry (no tab, a
// control character, not UTF-8, too long) are skipped, and only the last
// kTapeEntries are kept. Bytes that are no tape file give nothing.
std::vector<TapeEntry> DecodeTapeFile(std::string_view bytes);

// The tape file of a state file: "NAME.tape" in the same folder (the folder
// of the file a symbolic link leads to).
std::filesystem::path TapeFileBeside(const std::filesystem::path& stateFile);
// The file's entries; a missing file is an empty tape. False with the
// reason when it exists but cannot be read.
bool LoadTapeFile(const std::filesystem::path& file, std::vector<TapeEntry>& entries,
                  std::string& error);
// Replaces the tape file whole with EncodeTapeFile's bytes, as the state
// file is replaced.
bool SaveTapeText(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace quillix
