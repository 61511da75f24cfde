/*
 * Turns state-file bytes into a running machine and back. Incoming bytes are decoded into a
 * separate StateImage and checked there, and the image reaches the machine only when every check
 * passes. Saving runs the same decoding over the encoded bytes before the file is replaced, so
 * loader and saver share one notion of a sound state. The start sequences set up program memory
 * first, then load or fall back to defaults, then put the current line, stack lift and display in
 * order.
 */
#include "core/statefile.h"

#include "base/byte_stream.h"
#include "base/durable_file.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/state_codec.h"
#include "core/state_validation.h"

namespace quillix {
namespace {

LoadResult Unusable(std::string problem) {
  return LoadResult{LoadOutcome::Unusable, std::move(problem)};
}

std::string ShortFixedPart(std::size_t size) {
  return "it is " + std::to_string(size) + " bytes long, shorter than the " +
         std::to_string(kStateFixedSize) + " bytes before the program";
}

std::string MissingSteps(int count, std::size_t remaining) {
  return "StepCount " + std::to_string(count) + " needs " + std::to_string(count * kStepCodeSize) +
         " bytes of steps, " + std::to_string(remaining) + " follow";
}

// A failed move leaves keptAside empty and so turns fileInUse false, which keeps StartUp from
// writing over the file.
void KeepAside(const std::filesystem::path& file, StartUpReport& report) {
  report.keptAside = MoveAside(file, report.keepAsideError);
  report.fileInUse = report.keptAside.has_value();
}

// The image in the bytes, decoded and checked field by field.
LoadResult DecodeImage(std::span<const std::uint8_t> bytes, StateImage& image) {
  ByteReader in(bytes);
  if (!DecodeFixedPart(in, image)) return Unusable(ShortFixedPart(bytes.size()));
  // Must precede the step loading: StepCount comes straight from the bytes, and this check bounds
  // it to 0..kMaxSteps before it sizes a read.
  if (std::string fault = FixedPartFault(image); !fault.empty()) return Unusable(fault);
  const int count = image.Mode.StepCount;
  // Taken before LoadSteps reads, so the message counts all that followed the fixed part.
  const std::size_t remaining = in.Remaining();
  if (!LoadSteps(image.Program, count, in)) return Unusable(MissingSteps(count, remaining));
  if (std::string fault = StepFault(image.Program); !fault.empty()) return Unusable(fault);
  return LoadResult{LoadOutcome::Loaded, {}};
}

}  // namespace

LoadResult LoadStateFromBytes(MachineState& m, std::span<const std::uint8_t> bytes) {
  StateImage image;
  const LoadResult result = DecodeImage(bytes, image);
  if (result.ok()) ApplyStateImage(m, image);
  return result;
}

LoadResult LoadState(MachineState& m, const std::filesystem::path& file) {
  // Bytes beyond the last step a file can hold are never looked at.
  FileStart start = ReadFileStart(file, kLargestStateFile);
  switch (start.outcome) {
    case ReadOutcome::Missing:
      return LoadResult{LoadOutcome::Missing, {}};
    case ReadOutcome::Unreadable:
      return LoadResult{LoadOutcome::Refused, start.error};
    case ReadOutcome::Read:
      break;
  }
  return LoadStateFromBytes(m, start.bytes);
}

bool SaveState(const MachineState& m, const std::filesystem::path& file, std::string* error) {
  return SaveStateBytes(EncodeState(m), file, error);
}

bool StateBytesSound(std::span<const std::uint8_t> bytes, std::string* problem) {
  StateImage image;
  const LoadResult check = DecodeImage(bytes, image);
  if (problem != nullptr)
    *problem = check.ok() ? "" : "the calculator's state is unsound: " + check.problem;
  return check.ok();
}

bool SaveStateBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& file,
                    std::string* error) {
  std::string reason;
  // The && keeps an unsound state away from the file; reason then holds the validation problem,
  // otherwise whatever ReplaceFile reports.
  const bool saved = StateBytesSound(bytes, &reason) && ReplaceFile(file, bytes, reason);
  if (error != nullptr) *error = reason;
  return saved;
}

std::vector<std::uint8_t> StateBytesAsSaved(MachineState& m) {
  // With no number or exponent being keyed there is nothing to end, so the state is encoded
  // directly.
  if (m.Mode.EntryState != kKeying && m.Mode.PrefixState != kPrefixExponent) {
    return EncodeState(m);
  }
  // TerminateEntry changes X, the mode words (the overflow flag among them)
  // and the exponent-entry word; they come back after the encoding.
  const Value x = m.X;
  const ModeBlock mode = m.Mode;
  const int exponentEntry = m.Work.ExponentEntry;
  TerminateEntry(m);
  std::vector<std::uint8_t> bytes = EncodeState(m);
  m.X = x;
  m.Mode = mode;
  m.Work.ExponentEntry = exponentEntry;
  return bytes;
}

void KeepUnusableAside(const std::filesystem::path& file, StartUpReport& report) {
  // Does nothing once a file has been kept aside, so a repeated call cannot move a second file.
  if (report.load.outcome == LoadOutcome::Unusable && !report.keptAside) KeepAside(file, report);
}

StartUpReport StartUp(MachineState& m, const std::filesystem::path& file, StartWrites writes) {
  StartUpReport report;
  InitProgramMemory(m);
  report.load = LoadState(m, file);
  const bool atOnce = writes == StartWrites::AtOnce;
  if (!report.load.ok()) {
    if (report.load.outcome == LoadOutcome::Unusable && atOnce) KeepAside(file, report);
    // A missing file leaves fileInUse true, so a first run creates it.
    if (report.load.outcome == LoadOutcome::Refused) report.fileInUse = false;
    SetDefaults(m);
  }
  m.Work.LayoutType = m.Mode.LayoutIndex;
  m.Mode.Reserved7 = 0;
  m.persist = nullptr;
  if (report.fileInUse && atOnce) {
    // Saved after the defaults and the Reserved7 reset but before the steps below, so the file
    // holds the state as loaded or defaulted.
    report.saved = SaveState(m, file, &report.saveError);
    // The hook owns a copy of the path, since it outlives this call; it drops the save's result.
    m.persist = [file](MachineState& machine) { SaveState(machine, file); };
  }
  GoToLine(m, m.Mode.CurrentLine);
  FinishOperation(m, kLiftEnable, 1);
  ShowX(m);
  return report;
}

LoadResult StartUpFromBytes(MachineState& m, std::span<const std::uint8_t> bytes) {
  InitProgramMemory(m);
  LoadResult load;
  // Empty bytes skip the load and leave the default outcome, Missing.
  if (!bytes.empty()) load = LoadStateFromBytes(m, bytes);
  if (!load.ok()) SetDefaults(m);
  m.Work.LayoutType = m.Mode.LayoutIndex;
  m.Mode.Reserved7 = 0;
  m.persist = nullptr;
  GoToLine(m, m.Mode.CurrentLine);
  FinishOperation(m, kLiftEnable, 1);
  ShowX(m);
  return load;
}

// Unlike StateBytesAsSaved, this ends the entry for good, even when the save fails.
bool SaveOnExit(MachineState& m, const std::filesystem::path& file, std::string* error) {
  // The file keeps X but not the text being keyed, so a number still being
  // keyed (the window closed without ON) goes into X first.
  TerminateEntry(m);
  return SaveState(m, file, error);
}

}  // namespace quillix
