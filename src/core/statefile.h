#pragma once

// Loading and saving the state file, and the start and exit sequences around them. The bytes
// are core/state_codec.h's; writing them safely is base/durable_file.h's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillix {

struct MachineState;

// Unusable: a regular file whose content cannot be used. Refused: something
// else stands in the file's place (a directory, a device, a FIFO) or it cannot
// be opened or read; such a thing is never moved or written over.
enum class LoadOutcome { Loaded, Missing, Unusable, Refused };

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::Missing;
  std::string problem;  // why an existing file could not be used
  bool ok() const { return outcome == LoadOutcome::Loaded; }
};

// Takes over a state file image only when it is complete and every field is
// sound; otherwise the machine is left as it was.
LoadResult LoadStateFromBytes(MachineState& m, std::span<const std::uint8_t> bytes);

LoadResult LoadState(MachineState& m, const std::filesystem::path& file);
// Writes the whole state, replacing the file only once the new one is whole.
// A state that the loader would refuse is not written: the file it would
// replace is worth more than one the next start throws away.
bool SaveState(const MachineState& m, const std::filesystem::path& file,
               std::string* error = nullptr);
// The same for bytes taken earlier with StateBytesAsSaved.
bool SaveStateBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& file,
                    std::string* error = nullptr);
// Whether the loader would take these bytes; `problem` says why not.
bool StateBytesSound(std::span<const std::uint8_t> bytes, std::string* problem = nullptr);
// The bytes a save at the exit would write now, taken without changing the
// machine: a number still being keyed goes in as X.
std::vector<std::uint8_t> StateBytesAsSaved(MachineState& m);

struct StartUpReport {
  LoadResult load;
  // Where a file that could not be used was kept, and why that failed.
  std::optional<std::filesystem::path> keptAside;
  std::string keepAsideError;
  // False when the file was refused or an unusable one could not be kept
  // aside: then it is left untouched and this run writes nothing.
  bool fileInUse = true;
  // Whether the start wrote the file (StartWrites::AtOnce), and why not.
  bool saved = false;
  std::string saveError;
};

// AtOnce: the start keeps an unusable file aside and writes the file back
// at once. AtTheEnd: the start only reads, and the caller decides at the end
// whether the run is kept (KeepUnusableAside, then a save): a run refused
// midway leaves the file as it found it.
enum class StartWrites { AtOnce, AtTheEnd };

// The start sequence: the state from the file, or the defaults when it cannot
// be used, written back at once; a fresh number pending. From then on a
// calculator reset writes the file too.
StartUpReport StartUp(MachineState& m, const std::filesystem::path& file,
                      StartWrites writes = StartWrites::AtOnce);
// The start sequence for a shell that keeps the state file's bytes itself
// (the browser's storage): the state from them, or the defaults when they
// are missing or cannot be used. Writes nothing.
LoadResult StartUpFromBytes(MachineState& m, std::span<const std::uint8_t> bytes);
// After a start AtTheEnd: an unusable file is renamed FILE.bad (fileInUse
// turns false when that fails), as the start AtOnce would have done.
void KeepUnusableAside(const std::filesystem::path& file, StartUpReport& report);

// The exit sequence. When the write fails the previous file stays as it was:
// writing the defaults over it instead would turn a full disk into lost data.
bool SaveOnExit(MachineState& m, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace quillix
