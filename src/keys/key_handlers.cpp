/*
 * Holds the table that turns a face cell into its handlers for release, press and program mode.
 * HandlersAt serves the dispatcher and also ReplayKey, by which a stored program step runs the
 * same run-mode handler as a live key. The replay and register functions are handed to the program
 * layer during static initialization, so that layer can call the keys without including them.
 */
#include "keys/key_handlers.h"

#include "keys/key_previews.h"
#include "keys/keys.h"
#include "keys/program_mode_keys.h"
#include "keys/registers_and_arithmetic.h"
#include "program/execution.h"

namespace quillix {
namespace {

// A real function and not a null pointer: the dispatcher calls the handlers without testing them.
constexpr KeyHandler kNone = NoAction;

// The run handler comes first and the press handler second. Both have the same type, so swapped
// arguments would still compile.
constexpr KeyHandlers Cell(KeyHandler run, KeyHandler down) {
  return KeyHandlers{run, down, ProgramKey};
}

// In the order of the labels in core/keytable.cpp: column by column, top row
// first.
constexpr KeyHandlers kHandlerTable[kKeyColumns][kKeyRows] = {
    {
        Cell(DivideKey, DivideKeyDown),
        Cell(MultiplyKey, MultiplyKeyDown),
        Cell(SubtractKey, SumKeyDown),
        Cell(AddKey, SumKeyDown),
    },
    {
        Cell(DigitKey, DigitKeyDown),
        Cell(DigitKey, DigitKeyDown),
        Cell(DigitKey, kNone),
        Cell(SigmaPlusKey, kNone),
    },
    {
        Cell(DigitKey, kNone),
        Cell(DigitKey, DigitKeyDown),
        Cell(DigitKey, kNone),
        Cell(DotKey, kNone),
    },
    {
        Cell(DigitKey, kNone),
        Cell(DigitKey, kNone),
        Cell(DigitKey, kNone),
        Cell(DigitKey, kNone),
    },
    {
        Cell(ChsKey, kNone),
        Cell(EexKey, kNone),
        Cell(EnterCellKey, kNone),
        Cell(EnterCellKey, kNone),
    },
    {
        Cell(ReciprocalKey, ReciprocalKeyDown),
        Cell(TanKey, kNone),
        Cell(BackArrowKey, BackArrowKeyDown),
        Cell(RclKey, kNone),
    },
    {
        Cell(PowerKey, PowerKeyDown),
        Cell(CosKey, CosKeyDown),
        Cell(ExchangeKey, kNone),
        Cell(StoKey, kNone),
    },
    {
        Cell(CommonExpKey, CommonExpKeyDown),
        Cell(SinKey, kNone),
        Cell(RollDownCellKey, kNone),
        Cell(GKey, kNone),
    },
    {
        Cell(ExpKey, ExpKeyDown),
        Cell(GtoKey, kNone),
        Cell(GsbKey, kNone),
        Cell(FKey, kNone),
    },
    {
        Cell(SqrtKey, SqrtKeyDown),
        Cell(SstKey, SstKeyDown),
        Cell(RunStopKey, kNone),
        Cell(OnKey, kNone),
    },
    {
        Cell(NormalDistributionKey, kNone),
        Cell(MemoryWindowKey, kNone),
        Cell(kNone, kNone),
        Cell(kNone, kNone),
    },
};

// The handler receives no cell. DigitKey, for one, reads its digit from m.Work.CurrentCell, so
// that field must already match id when a digit is replayed.
void ReplayKey(MachineState& m, KeyCellId id) {
  HandlersAt(id).RunHandler(m);
}

// A program step is a key replayed, and the program runs one layer below the
// keys: it gets the replay from here, before main.
[[maybe_unused]] const bool kStepsReplayKeys =
    (SetStepReplay(ReplayKey), SetRegisterKeys({StoreKey, RecallKey, ExchangeRegisterKey}), true);

}  // namespace

// There is no range check here; the caller must have a cell that passed IsValidCell, as OnKeyPress
// ensures.
const KeyHandlers& HandlersAt(KeyCellId id) {
  return kHandlerTable[id.column][id.row];
}

}  // namespace quillix
