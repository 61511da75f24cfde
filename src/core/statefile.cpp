#include "core/statefile.h"

#include "core/byte_stream.h"
#include "core/display.h"
#include "core/durable_file.h"
#include "core/entry.h"
#include "core/state.h"
#include "core/state_codec.h"
#include "core/state_validation.h"
#include "program/program_memory.h"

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

void KeepAside(const std::filesystem::path& file, StartUpReport& report) {
  report.keptAside = MoveAside(file, report.keepAsideError);
  report.fileInUse = report.keptAside.has_value();
}

}  // namespace

LoadResult LoadStateFromBytes(MachineState& m, std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  StateImage image;
  if (!DecodeFixedPart(in, image)) return Unusable(ShortFixedPart(bytes.size()));
  if (std::string fault = FixedPartFault(image); !fault.empty()) return Unusable(fault);
  const int count = image.Mode.StepCount;
  const std::size_t remaining = in.Remaining();
  if (!LoadSteps(image.Program, count, in)) return Unusable(MissingSteps(count, remaining));
  if (std::string fault = StepFault(image.Program); !fault.empty()) return Unusable(fault);
  ApplyStateImage(m, image);
  return LoadResult{LoadOutcome::Loaded, {}};
}

LoadResult LoadState(MachineState& m, const std::filesystem::path& file) {
  // Bytes beyond the last step a file can hold are never looked at.
  FileStart start = ReadFileStart(file, kLargestStateFile);
  switch (start.outcome) {
    case ReadOutcome::Missing:
      return LoadResult{LoadOutcome::Missing, {}};
    case ReadOutcome::Unreadable:
      return Unusable(start.error);
    case ReadOutcome::Read:
      break;
  }
  return LoadStateFromBytes(m, start.bytes);
}

bool SaveState(const MachineState& m, const std::filesystem::path& file, std::string* error) {
  std::string reason;
  const bool saved = ReplaceFile(file, EncodeState(m), reason);
  if (error != nullptr) *error = reason;
  return saved;
}

StartUpReport StartUp(MachineState& m, const std::filesystem::path& file) {
  StartUpReport report;
  InitProgramMemory(m);
  report.load = LoadState(m, file);
  if (!report.load.ok()) {
    if (report.load.outcome == LoadOutcome::Unusable) KeepAside(file, report);
    SetDefaults(m);
  }
  m.Work.LayoutType = m.Mode.LayoutIndex;
  m.Mode.Reserved7 = 0;
  m.persist = nullptr;
  if (report.fileInUse) {
    report.saved = SaveState(m, file, &report.saveError);
    m.persist = [file](MachineState& machine) { SaveState(machine, file); };
  }
  GoToLine(m, m.Mode.CurrentLine);
  FinishOperation(m, kLiftEnable, 1);
  ShowX(m);
  return report;
}

bool SaveOnExit(MachineState& m, const std::filesystem::path& file, std::string* error) {
  // The file keeps X but not the text being keyed, so a number still being
  // keyed (the window closed without ON) goes into X first.
  TerminateEntry(m);
  return SaveState(m, file, error);
}

}  // namespace quillix
