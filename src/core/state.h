#pragma once

// The whole machine: the mode block, stack, registers, matrices and program memory the state
// file keeps, the working variables it does not, and the locks a worker shares.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/number_format.h"
#include "base/status.h"
#include "base/value.h"
#include "core/display_state.h"
#include "core/evaluation_state.h"
#include "core/key.h"
#include "core/platform.h"
#include "core/program_memory.h"
#include "math/random_numbers.h"
#include "matrix/matrix_block.h"

namespace quillix {

inline constexpr int kRegisterCount = 67;
inline constexpr int kRegisterI = 66;
inline constexpr int kFlagCount = 10;
inline constexpr int kFlagComplex = 8;
inline constexpr int kFlagOverflow = 9;
inline constexpr int kLayoutCount = 5;
inline constexpr int kReturnStackSize = 7;
// SOLVE's state machine has steps 0-15; integration uses 0-9 of the same word.
inline constexpr int kEvaluationSteps = 16;

// EntryState words.
inline constexpr std::int32_t kKeying = 0;
inline constexpr std::int32_t kComputed = 1;
inline constexpr std::int32_t kMessageShown = 2;

// AngleMode words.
inline constexpr std::int32_t kAngleDeg = 0;
inline constexpr std::int32_t kAngleRad = 1;
inline constexpr std::int32_t kAngleGrad = 2;

// Colours are 0x00BBGGRR.
constexpr std::int32_t Rgb(int red, int green, int blue) {
  return red | (green << 8) | (blue << 16);
}
inline constexpr int kColourChannelMax = 255;
inline constexpr int kDisplayColourCount = 5;

// The 44 persistent words, in file order.
struct ModeBlock {
  std::int32_t PrefixState = 0;
  std::int32_t SeparatorSwap = 0;
  std::int32_t LayoutIndex = 0;
  std::int32_t EntryState = kComputed;
  std::int32_t DisplayMode = kModeFix;
  std::int32_t AngleMode = kAngleDeg;
  std::int32_t UserMode = 0;
  std::int32_t Reserved7 = 0;
  std::int32_t ResultMatrix = 0;
  std::int32_t DisplayDigits = 4;
  std::int32_t CurrentLine = 0;
  std::int32_t StepCount = 0;
  std::int32_t Reserved12 = 0;
  std::int32_t ReturnStackLines[kReturnStackSize] = {};
  std::int32_t ReturnStackDepth = 0;
  std::int32_t EvaluationState = 0;
  std::int32_t SkinVariant = 0;
  std::int32_t BrightnessOffset = 0;
  std::int32_t Reserved24 = 0;
  std::int32_t Flags[kFlagCount] = {};
  std::int32_t StackWindowShown = 0;
  double ReservedDouble = 1.0;
  std::int32_t DisplayColours[kDisplayColourCount] = {
      Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(200, 0, 0), Rgb(200, 0, 0), Rgb(128, 128, 128)};
  std::int32_t Reserved43 = 0;
};
static_assert(sizeof(ModeBlock) == 176, "the mode block is 44 words");

// Working variables: never saved.
struct WorkingState {
  int StackLift = 0;  // 1 the next entry or recall lifts, 2 it overwrites X
  int ClearImagOnEntry = 0;
  int StartNewNumber = 0;
  int DigitCount = 0;
  int DecimalCount = -1;
  int ExponentEntry = 0;
  int DotFlag = 0;
  KeyCellId CurrentCell;
  int LayoutType = 0;
  int ScreenState = 0;
  int LineNumberValue = 0;  // digits keyed after GTO CHS
  // Their count: apart from DigitCount, so that a GTO CHS given up midway
  // leaves a number being keyed with the digits it had.
  int LineDigitCount = 0;
  int JumpTarget = -1;  // the line a branch chose; -1 the step did not branch
  bool MantissaPeekArmed = false;
  bool HoldExpired = false;
  bool ProgramMode = false;
  bool PausePending = false;
  bool SingleStepShown = false;   // a PSE reached by SST does not pause
  bool StepFromTop = false;       // SST began at line 000
  bool LinePreviewShown = false;  // a held SST or BST shows a program line
  // A released key holds the display for a second; keys wait until it ends.
  bool DisplayHeld = false;
  // Cleared by a tap to stop the run after the current step.
  std::atomic<bool> ProgramRunning{false};
  // A worker thread exists; only the worker clears it, as its last act.
  std::atomic<bool> WorkerActive{false};
  // Steps one worker may run before it stops as if tapped; -1 no limit.
  // Batch sessions and tests bound endless programs with it.
  std::int64_t StepBudget = -1;
  // Runs every step by replaying its keys instead of its decoded action: the
  // reference the decoded steps are tested against.
  bool ReplayKeys = false;
  // The worker's hold on StateLock while it exists.
  std::unique_lock<std::mutex>* WorkerLock = nullptr;
  std::atomic<bool> SolveActive{false};
  std::atomic<bool> IntegrateActive{false};
  RandomGenerator RandomState;  // RAN#
  Value RandomRecall;           // what RCL RAN# returns
};

// The key dispatcher's memory from press to release.
struct PressState {
  bool pressed = false;
  KeyCellId cell;
};

struct MachineState {
  explicit MachineState(Platform& platform_in) : platform(&platform_in) {}
  MachineState(const MachineState&) = delete;
  MachineState& operator=(const MachineState&) = delete;

  ModeBlock Mode;
  Value T, Z, Y, X, LastX;  // file order
  Value Registers[kRegisterCount];
  MatrixBlock Matrices[kMatrixCount];
  ProgramMemory Program;
  EvaluationWork Evaluation;
  WorkingState Work;
  DisplayState Display;
  DisplayState SavedDisplay;
  PressState Press;
  Platform* platform;
  // The worker holds it for one step at a time; the window's thread holds it
  // for every event and while painting, so neither sees the other's half
  // finished work.
  std::mutex StateLock;
  std::atomic<int> LockRequests{0};
  // Signalled when a worker has ended (see core/state_lock.h).
  std::mutex WorkerEndLock;
  std::condition_variable WorkerEnded;
  // Writes the state file when the machine has one.
  std::function<void(MachineState&)> persist;
};

void ResetModeBlock(MachineState& m);
void ResetWorking(MachineState& m);
void ClearStack(MachineState& m);
void ClearRegisters(MachineState& m);
void ClearImaginaryStack(MachineState& m);
void ClearMatrices(MachineState& m);
void SetFlag(MachineState& m, int flag);
void ClearFlag(MachineState& m, int flag);
bool FlagSet(const MachineState& m, int flag);
// Integer part of |RI.re|; callers reject 66 and above.
double IndirectIndex(const MachineState& m);
StatusCode ExchangeValues(Value& a, Value& b);
// Raises the overflow flag when a rounding clamped.
inline void NoteOverflow(MachineState& m, bool overflow) {
  if (overflow) SetFlag(m, kFlagOverflow);
}
// Powers-on defaults of a machine without a state file.
void SetDefaults(MachineState& m);
// The calculator reset: everything but the layout in use goes back to defaults.
void ResetMachine(MachineState& m);

}  // namespace quillix
