/*
 * Maps every key of the face to what it does on release in run mode, while held down, and on
 * release in program mode. OnKeyPress and OnKeyRelease reach the rows by cell through HandlersAt,
 * and a running program reaches the same run handlers through the functions registered with the
 * program layer during static initialization. The table is a compile-time constant, so it is ready
 * whenever that registration runs.
 */
#include "keys/key_handlers.h"

#include "keys/key_previews.h"
#include "keys/keys.h"
#include "keys/program_mode_keys.h"
#include "keys/registers_and_arithmetic.h"
#include "program/execution.h"

namespace quillix {
namespace {

// A real function and not null, because OnKeyPress calls the key-down handler without testing it.
constexpr KeyHandler kNone = NoAction;

// Every row gets the same program-mode handler. It receives no cell, so OnKeyRelease stores the
// pressed one in Work.CurrentCell before calling it.
constexpr KeyHandlers Cell(KeyHandler run, KeyHandler down) {
  return KeyHandlers{run, down, ProgramKey};
}

// One row per key, in the keys' order (core/key.h).
constexpr KeyArray<KeyHandlers> kHandlerTable = KeyTable<KeyHandlers>({
    {Key::Divide, Cell(DivideKey, DivideKeyDown)},
    {Key::Multiply, Cell(MultiplyKey, MultiplyKeyDown)},
    {Key::Subtract, Cell(SubtractKey, SumKeyDown)},
    {Key::Add, Cell(AddKey, SumKeyDown)},
    {Key::Nine, Cell(DigitKey, DigitKeyDown)},
    {Key::Six, Cell(DigitKey, DigitKeyDown)},
    {Key::Three, Cell(DigitKey, kNone)},
    {Key::SigmaPlus, Cell(SigmaPlusKey, kNone)},
    {Key::Eight, Cell(DigitKey, kNone)},
    {Key::Five, Cell(DigitKey, DigitKeyDown)},
    {Key::Two, Cell(DigitKey, kNone)},
    {Key::Point, Cell(DotKey, kNone)},
    {Key::Seven, Cell(DigitKey, kNone)},
    {Key::Four, Cell(DigitKey, kNone)},
    {Key::One, Cell(DigitKey, kNone)},
    {Key::Zero, Cell(DigitKey, kNone)},
    {Key::Chs, Cell(ChsKey, kNone)},
    {Key::Eex, Cell(EexKey, kNone)},
    {Key::Enter, Cell(EnterCellKey, kNone)},
    {Key::Reciprocal, Cell(ReciprocalKey, ReciprocalKeyDown)},
    {Key::Tan, Cell(TanKey, kNone)},
    {Key::BackArrow, Cell(BackArrowKey, BackArrowKeyDown)},
    {Key::Rcl, Cell(RclKey, kNone)},
    {Key::Power, Cell(PowerKey, PowerKeyDown)},
    {Key::Cos, Cell(CosKey, CosKeyDown)},
    {Key::Exchange, Cell(ExchangeKey, kNone)},
    {Key::Sto, Cell(StoKey, kNone)},
    {Key::CommonExp, Cell(CommonExpKey, CommonExpKeyDown)},
    {Key::Sin, Cell(SinKey, kNone)},
    {Key::RollDown, Cell(RollDownCellKey, kNone)},
    {Key::G, Cell(GKey, kNone)},
    {Key::Exp, Cell(ExpKey, ExpKeyDown)},
    {Key::Gto, Cell(GtoKey, kNone)},
    {Key::Gsb, Cell(GsbKey, kNone)},
    {Key::F, Cell(FKey, kNone)},
    {Key::Sqrt, Cell(SqrtKey, SqrtKeyDown)},
    {Key::Sst, Cell(SstKey, SstKeyDown)},
    {Key::RunStop, Cell(RunStopKey, kNone)},
    {Key::On, Cell(OnKey, kNone)},
    {Key::Normal, Cell(NormalDistributionKey, kNone)},
    {Key::Memory, Cell(MemoryWindowKey, kNone)},
});

// The two cells of column 10 without a key do nothing in any mode.
constexpr KeyHandlers kNoKey{kNone, kNone, kNone};

// Runs the release action only: no key-down preview appears, and Work.CurrentCell stays as the
// caller left it.
void ReplayKey(MachineState& m, KeyCellId id) {
  HandlersAt(id).RunHandler(m);
}

// Gives the pointer itself, so that a decoded step can keep it and skip the table lookup on each
// run. A cell without a key yields NoAction, never null.
KeyHandler RunHandlerAt(KeyCellId id) {
  return HandlersAt(id).RunHandler;
}

// A program step is a key replayed, and the program runs one layer below the
// keys: it gets the replay from here, before main.
[[maybe_unused]] const bool kStepsReplayKeys =
    (SetStepReplay(ReplayKey), SetStepKeyLookup(RunHandlerAt),
     SetRegisterKeys({StoreKey, RecallKey, ExchangeRegisterKey}), true);

}  // namespace

const KeyHandlers& HandlersOf(Key key) {
  return kHandlerTable[key];
}

// The key test comes first, since the two keyless cells have no row to look up. Both tables are
// static, so the reference stays valid while a handler changes the machine.
const KeyHandlers& HandlersAt(KeyCellId id) {
  return IsKeyCell(id) ? HandlersOf(KeyOfCell(id)) : kNoKey;
}

}  // namespace quillix
