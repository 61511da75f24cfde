/*
 * Turns each keystroke made in program mode into a recorded step, an edit of program memory, a
 * change of the pending prefix, or nothing. Each key has a list of rules: ProgramKey finds the
 * list, RuleFor picks the first rule whose set holds Mode.PrefixState, and Perform carries it out.
 * A sequence such as STO . 3 spans several calls, with Mode.PrefixState and Work.DotFlag holding
 * what has been keyed so far. Work.CurrentCell has to name the pressed key before ProgramKey runs,
 * and EnterProgramMode starts with no prefix pending.
 */
#include "keys/program_mode_keys.h"

#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/status.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "keys/keys.h"

namespace quillix {
namespace {

enum class Action : std::uint8_t {
  kMove,             // PrefixState = arg
  kMoveClearingDot,  // PrefixState = arg, DotFlag = 0
  kRecord,           // step (arg, shift), prefix cleared
  kRecordKeeping,    // step (arg, shift), the pending prefix stays
  kRecordState,      // step (pending prefix, shift)
  kRecordUser,       // step (arg, or its USER twin while USER is on, shift)
  kCancel,
  kCancelClearingDot,
  // Unlike kCancel this leaves the pending prefix in place, so the next key can still complete the
  // sequence.
  kIgnore,
  kMarkDot,  // "." before a register or label operand
  // Like kLetterRule, decides nothing itself: Perform looks the pending prefix up again in a
  // second list.
  kDigitRule,
  kLetterRule,
  kLineNumberStart,  // GTO CHS: three line digits follow
  kLineNumberDigit,
  kDeleteStep,
  kStepForward,
  kStepBackward,
  kClearProgram,
  kToggleUser,
  kLeaveProgramMode,
  kExit,
};

using StateSet = std::uint64_t;

// One bit per prefix number: States({1, 3}) is 2 + 8 = 10. The numbers must lie in 0 to 63; the
// rule tables are constexpr, so a larger one there does not compile.
constexpr StateSet States(std::initializer_list<int> states) {
  StateSet set = 0;
  for (int s : states) set |= StateSet{1} << s;
  return set;
}

// Both ends count: Range(2, 4) is 4 + 8 + 16 = 28. A range takes in whatever prefixes are numbered
// between its ends, so inserting or renumbering prefix constants changes which rules match.
constexpr StateSet Range(int first, int last) {
  StateSet set = 0;
  for (int s = first; s <= last; ++s) set |= StateSet{1} << s;
  return set;
}

// Holds every state, not just the ones a list leaves unnamed; it means "the others" only because
// earlier rules are tried first. A rule placed after one with this set is never reached.
constexpr StateSet kOthers = ~StateSet{0};
// f pending alone, or after RCL or STO. A rule that must tell these apart names the single state:
// on the divide key f moves to kPrefixSolve, while RCL f falls through to kPlain and records the
// bare key.
constexpr StateSet kF = States({kPrefixF, kPrefixRclF, kPrefixStoF});
constexpr StateSet kG = States({kPrefixG, kPrefixRclG, kPrefixStoG});
constexpr StateSet kRcl = States({kPrefixRcl, kPrefixRclF});
constexpr StateSet kSto = States({kPrefixSto, kPrefixStoF});

// The first rule whose set holds the pending prefix decides.
struct Rule {
  StateSet states;
  Action action;
  // The next state for a move, the prefix written into the step for a recording. kRecordState does
  // not use it and takes the pending prefix instead.
  std::int8_t arg = 0;
  std::int8_t shift = 0;
};

constexpr Rule Move(StateSet s, int to) {
  return {s, Action::kMove, static_cast<std::int8_t>(to)};
}
// For prefixes whose operand may begin with a dot. Record does not reset DotFlag itself, so
// clearing it here keeps a dot keyed in an earlier sequence out of this one.
constexpr Rule MoveClearingDot(StateSet s, int to) {
  return {s, Action::kMoveClearingDot, static_cast<std::int8_t>(to)};
}
constexpr Rule Rec(StateSet s, int prefix, int shift) {
  return {s, Action::kRecord, static_cast<std::int8_t>(prefix), static_cast<std::int8_t>(shift)};
}
// Records without a prefix and with the primary label whatever is pending; Record then puts the
// pending state back, so it goes on through several keys.
constexpr Rule RecKeeping(StateSet s) {
  return {s, Action::kRecordKeeping, kNoPrefix, kPrimaryLabel};
}
constexpr Rule RecState(StateSet s, int shift) {
  return {s, Action::kRecordState, 0, static_cast<std::int8_t>(shift)};
}
// The prefix has to be kPrefixRcl or kPrefixSto, the two that UserTwin can map.
constexpr Rule RecUser(StateSet s, int prefix) {
  return {s, Action::kRecordUser, static_cast<std::int8_t>(prefix), 1};
}
constexpr Rule Do(StateSet s, Action a) {
  return {s, a};
}

// Drops a pending RCL or STO: in state kPrefixRclG the step gets kPrefixG alone. The lists for the
// subtract and COS keys leave this rule out and treat the three g states separately.
constexpr Rule kGShifted = Rec(kG, kPrefixG, kGLabel);
constexpr Rule kFShifted = Rec(kF, kPrefixF, kFLabel);
// Records the bare key and forgets the pending prefix: GTO followed by the divide key records a
// divide step and nothing of the GTO. Its set holds every state, so it can only close a list.
constexpr Rule kPlain = Rec(kOthers, kNoPrefix, kPrimaryLabel);
constexpr Rule kMatrixDigit = Rec(States({kPrefixMatrix}), kPrefixMatrix, kPrimaryLabel);
constexpr Rule kDigits = Do(kOthers, Action::kDigitRule);

constexpr Rule kDivideRules[] = {Move(States({kPrefixF}), kPrefixSolve), kGShifted,
                                 Move(States({kPrefixRcl}), kPrefixRclDivide),
                                 Move(States({kPrefixSto}), kPrefixStoDivide), kPlain};
constexpr Rule kMultiplyRules[] = {Move(States({kPrefixF}), kPrefixIntegrate), kGShifted,
                                   Move(States({kPrefixRcl}), kPrefixRclMultiply),
                                   Move(States({kPrefixSto}), kPrefixStoMultiply), kPlain};
// The three g states part ways here: g alone moves on to kPrefixTest, RCL g ignores the key and
// stays pending, and STO g falls to kPlain. The add key differs in recording STO g as the g step.
constexpr Rule kSubtractRules[] = {kFShifted,
                                   MoveClearingDot(States({kPrefixG}), kPrefixTest),
                                   Move(States({kPrefixRcl}), kPrefixRclSubtract),
                                   Move(States({kPrefixSto}), kPrefixStoSubtract),
                                   Do(States({kPrefixRclG}), Action::kIgnore),
                                   kPlain};
constexpr Rule kAddRules[] = {kFShifted,
                              Rec(States({kPrefixG, kPrefixStoG}), kPrefixG, kGLabel),
                              Move(States({kPrefixRcl}), kPrefixRclAdd),
                              Move(States({kPrefixSto}), kPrefixStoAdd),
                              Do(States({kPrefixRclG}), Action::kIgnore),
                              kPlain};

// The digit keys whose f and g labels are functions of their own.
constexpr Rule kFunctionDigitRules[] = {kFShifted, kGShifted, kMatrixDigit, kDigits};
constexpr Rule kNineRules[] = {Move(kF, kPrefixEng), kGShifted, kMatrixDigit, kDigits};
constexpr Rule kEightRules[] = {Move(kF, kPrefixSci), kGShifted, kMatrixDigit, kDigits};
constexpr Rule kSevenRules[] = {Move(kF, kPrefixFix), kGShifted, kMatrixDigit, kDigits};
constexpr Rule kSixRules[] = {MoveClearingDot(States({kPrefixF}), kPrefixIsg),
                              Move(States({kPrefixG}), kPrefixFlagTest), kMatrixDigit, kDigits};
constexpr Rule kFiveRules[] = {MoveClearingDot(States({kPrefixF}), kPrefixDse), Move(kG, kPrefixCf),
                               kMatrixDigit, kDigits};
constexpr Rule kFourRules[] = {Move(kF, kPrefixExchange), Move(States({kPrefixG}), kPrefixSf),
                               kMatrixDigit, kDigits};

constexpr Rule kSigmaRules[] = {kFShifted, kGShifted,
                                Rec(States({kPrefixRcl}), kPrefixRcl, kPrimaryLabel), kPlain};
// STO . 3 runs like this: STO sets kPrefixSto and DotFlag 0, the dot sets DotFlag to 1 and leaves
// the prefix pending, and 3 then records the step with kPrefixSto. A prefix missing from this set
// loses its operand to kPlain when a dot is keyed.
constexpr Rule kPointRules[] = {
    kFShifted, kGShifted,
    Do(States({kPrefixRcl, kPrefixSto, kPrefixGto, kPrefixExchange, kPrefixDse, kPrefixIsg,
               kPrefixSolve, kPrefixIntegrate}) |
           Range(kPrefixGsb, kPrefixRclDivide),
       Action::kMarkDot),
    kPlain};
// There is no kPlain here: a prefix that CHS cannot follow is cancelled and nothing is recorded.
constexpr Rule kChsRules[] = {RecKeeping(States({kNoPrefix, kPrefixExponent})),
                              Move(States({kPrefixF}), kPrefixMatrix),
                              kGShifted,
                              Move(States({kPrefixRcl}), kPrefixRclMatrix),
                              Move(States({kPrefixSto}), kPrefixStoMatrix),
                              Do(States({kPrefixGto}), Action::kLineNumberStart),
                              Do(kOthers, Action::kCancel)};
constexpr Rule kEexRules[] = {Move(States({kPrefixF}), kPrefixResult),
                              Rec(kRcl, kPrefixRcl, kFLabel), Rec(kSto, kPrefixSto, kFLabel),
                              kGShifted, kPlain};
constexpr Rule kEnterRules[] = {Rec(States({kPrefixF}), kPrefixF, kFLabel),
                                Rec(kRcl, kPrefixRcl, kFLabel), Rec(kSto, kPrefixSto, kFLabel),
                                kGShifted, kPlain};
// Passes every state on to kLetterRule. There f A is recorded with kPrefixGsb and the f label,
// which is the same step that GSB A gives.
constexpr Rule kLetterRules[] = {Do(kOthers, Action::kLetterRule)};
// kGShifted stands before the ranges, so a g state lying inside one of them still records the g
// step. The later rules keep the pending prefix in the step: GTO TAN is recorded with kPrefixGto
// and the f label.
constexpr Rule kTanRules[] = {
    kGShifted, RecState(States({kPrefixHyp, kPrefixInverseHyp}), kPrimaryLabel),
    Rec(States({kPrefixFlagTest}), kPrefixFlagTest, kFLabel),
    RecState(States({kPrefixF, kPrefixExchange, kPrefixDim, kPrefixRclDim, kPrefixDse, kPrefixIsg,
                     kPrefixGsb}) |
                 Range(kPrefixRcl, kPrefixStoF) | Range(kPrefixGto, kPrefixSf) |
                 Range(kPrefixStoAdd, kPrefixRclDivide),
             kFLabel),
    kPlain};
constexpr Rule kBackArrowRules[] = {Do(States({kNoPrefix}), Action::kDeleteStep), kGShifted,
                                    Do(kOthers, Action::kCancel)};
// A second RCL takes the first one back. After STO or another prefix RCL replaces what was
// pending, except in the f states, where the key toggles USER mode.
constexpr Rule kRclRules[] = {Do(kF, Action::kToggleUser),
                              Do(States({kPrefixRcl}), Action::kCancelClearingDot),
                              MoveClearingDot(kOthers, kPrefixRcl)};
// RCL f COS records the same step as RCL COS, because kRcl holds both states; the same goes for
// STO.
constexpr Rule kCosRules[] = {Do(States({kPrefixF, kPrefixDim}), Action::kCancel),
                              Rec(States({kPrefixG}), kPrefixG, kGLabel),
                              RecUser(kRcl, kPrefixRcl),
                              RecUser(kSto, kPrefixSto),
                              RecState(States({kPrefixRclG, kPrefixStoG, kPrefixExchange,
                                               kPrefixRclDim, kPrefixDse, kPrefixIsg}) |
                                           Range(kPrefixStoAdd, kPrefixRclDivide),
                                       kFLabel),
                              RecState(States({kPrefixHyp, kPrefixInverseHyp}), kPrimaryLabel),
                              kPlain};
constexpr Rule kExchangeRules[] = {kFShifted, kGShifted, kPlain};
constexpr Rule kStoRules[] = {kFShifted, kGShifted,
                              Do(States({kPrefixSto}), Action::kCancelClearingDot),
                              MoveClearingDot(kOthers, kPrefixSto)};
constexpr Rule kSinRules[] = {Move(States({kPrefixF}), kPrefixDim),
                              Rec(States({kPrefixG}), kPrefixG, kGLabel), Move(kRcl, kPrefixRclDim),
                              RecState(States({kPrefixHyp, kPrefixInverseHyp}), kPrimaryLabel),
                              kPlain};
constexpr Rule kRollDownRules[] = {Do(kF, Action::kClearProgram), kGShifted, kPlain};
constexpr Rule kGRules[] = {Do(States({kPrefixG}), Action::kCancel),
                            Move(States({kPrefixRcl}), kPrefixRclG),
                            Move(States({kPrefixSto}), kPrefixStoG), Move(kOthers, kPrefixG)};
constexpr Rule kGtoRules[] = {Move(kF, kPrefixHyp), Move(kG, kPrefixInverseHyp),
                              MoveClearingDot(kOthers, kPrefixGto)};
constexpr Rule kGsbRules[] = {kFShifted, Rec(States({kPrefixG}), kPrefixG, kGLabel),
                              MoveClearingDot(kOthers, kPrefixGsb)};
// Ignoring f after prefixes such as GTO lets a letter be keyed either way: GTO f A is still in
// kPrefixGto after the f, so the A key records the same step as GTO A. In the states left for the
// last rule f replaces the pending prefix.
constexpr Rule kFRules[] = {Do(States({kPrefixF, kPrefixRclG}), Action::kCancel),
                            Move(States({kPrefixRcl}), kPrefixRclF),
                            Move(States({kPrefixSto}), kPrefixStoF),
                            Do(States({kPrefixRclF, kPrefixStoF, kPrefixGto, kPrefixExchange,
                                       kPrefixDim, kPrefixGsb, kPrefixLabel}) |
                                   Range(kPrefixStoMatrix, kPrefixResult),
                               Action::kIgnore),
                            Move(kOthers, kPrefixF)};
// Steps forward only with nothing pending. Outside the g states any pending prefix, f included,
// gives way to kPrefixLabel.
constexpr Rule kSstRules[] = {Do(States({kNoPrefix}), Action::kStepForward),
                              Do(kG, Action::kStepBackward),
                              MoveClearingDot(kOthers, kPrefixLabel)};
constexpr Rule kRunStopRules[] = {kFShifted, Do(kG, Action::kLeaveProgramMode), kPlain};
constexpr Rule kExitRules[] = {Do(kOthers, Action::kExit)};
constexpr Rule kCancelRules[] = {Do(kOthers, Action::kCancel)};

using Rules = std::span<const Rule>;

// One row per key, in the keys' order (core/key.h).
constexpr KeyArray<Rules> kKeyRules = KeyTable<Rules>({
    {Key::Divide, kDivideRules},
    {Key::Multiply, kMultiplyRules},
    {Key::Subtract, kSubtractRules},
    {Key::Add, kAddRules},
    {Key::Nine, kNineRules},
    {Key::Six, kSixRules},
    {Key::Three, kFunctionDigitRules},
    {Key::SigmaPlus, kSigmaRules},
    {Key::Eight, kEightRules},
    {Key::Five, kFiveRules},
    {Key::Two, kFunctionDigitRules},
    {Key::Point, kPointRules},
    {Key::Seven, kSevenRules},
    {Key::Four, kFourRules},
    {Key::One, kFunctionDigitRules},
    {Key::Zero, kFunctionDigitRules},
    {Key::Chs, kChsRules},
    {Key::Eex, kEexRules},
    {Key::Enter, kEnterRules},
    {Key::Reciprocal, kLetterRules},
    {Key::Tan, kTanRules},
    {Key::BackArrow, kBackArrowRules},
    {Key::Rcl, kRclRules},
    {Key::Power, kLetterRules},
    {Key::Cos, kCosRules},
    {Key::Exchange, kExchangeRules},
    {Key::Sto, kStoRules},
    {Key::CommonExp, kLetterRules},
    {Key::Sin, kSinRules},
    {Key::RollDown, kRollDownRules},
    {Key::G, kGRules},
    {Key::Exp, kLetterRules},
    {Key::Gto, kGtoRules},
    {Key::Gsb, kGsbRules},
    {Key::F, kFRules},
    {Key::Sqrt, kLetterRules},
    {Key::Sst, kSstRules},
    {Key::RunStop, kRunStopRules},
    {Key::On, kExitRules},
    {Key::Normal, kCancelRules},
    {Key::Memory, kCancelRules},
});

// The digit and letter actions count as recording because the lists they lead to hold recording
// rules. A new recording action has to be added here, or the static_assert below will not notice
// it.
constexpr bool Records(const Rule& rule) {
  switch (rule.action) {
    case Action::kRecord:
    case Action::kRecordKeeping:
    case Action::kRecordState:
    case Action::kRecordUser:
    case Action::kDigitRule:
    case Action::kLetterRule:
      return true;
    default:
      return false;
  }
}

// A step's code holds the column in one decimal digit: a key of column 10
// would be recorded as column 0 of the next row.
constexpr bool NoKeyOffTheDigitRecords() {
  // One index serves both arrays, so kKeyCells and kKeyRules must keep the same key order.
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeyCells.values[i].column < kKeyColumns - 1) continue;
    for (const Rule& rule : kKeyRules.values[i]) {
      if (Records(rule)) return false;
    }
  }
  return true;
}
static_assert(NoKeyOffTheDigitRecords(), "no key of column 10 records a step");

// The digit keys in the states their own rules leave open.
constexpr Rule kDigitRule[] = {
    RecKeeping(States({kPrefixExponent})), Do(States({kPrefixGtoLine}), Action::kLineNumberDigit),
    RecState(States({kNoPrefix, kPrefixRcl, kPrefixSto, kPrefixExchange, kPrefixIntegrate}) |
                 Range(kPrefixGto, kPrefixSf) | Range(kPrefixDse, kPrefixRclDivide),
             kPrimaryLabel),
    kPlain};

// The five keys whose f labels are A-E.
constexpr Rule kLetterRule[] = {
    Rec(States({kPrefixF}), kPrefixGsb, kFLabel),
    Rec(States({kPrefixG}), kPrefixG, kGLabel),
    RecUser(kRcl, kPrefixRcl),
    RecUser(kSto, kPrefixSto),
    Do(States({kPrefixHold}), Action::kIgnore),
    RecState(States({kPrefixRclG, kPrefixStoG, kPrefixGto, kPrefixExchange, kPrefixDim,
                     kPrefixSolve, kPrefixIntegrate}) |
                 Range(kPrefixStoMatrix, kPrefixIsg) | Range(kPrefixGsb, kPrefixRclDivide),
             kFLabel),
    kPlain};

// The state must be 0 to 63 for the shift to be defined, and the list must not be empty. Where
// sets overlap the order of the rules decides, so moving a rule can change what a key does.
const Rule& RuleFor(Rules rules, int state) {
  const StateSet bit = StateSet{1} << state;
  for (const Rule& r : rules) {
    if (r.states & bit) return r;
  }
  return rules.back();  // every list ends with a rule for all states
}

// With USER on, anything but kPrefixRcl comes back as kPrefixUserSto, so this may be called only
// for RCL and STO.
int UserTwin(const MachineState& m, int prefix) {
  if (!m.Mode.UserMode) return prefix;
  return prefix == kPrefixRcl ? kPrefixUserRcl : kPrefixUserSto;
}

void Record(MachineState& m, int prefix, int shift, bool keepPrefix) {
  const KeyCellId cell = m.Work.CurrentCell;
  const int pending = m.Mode.PrefixState;
  m.Mode.CurrentLine += 1;
  FormatListingLine(m, m.Mode.CurrentLine, prefix, ListedLabel(cell, shift));
  if (!InsertStep(m, prefix, cell.column, cell.row, shift)) return;
  m.Mode.PrefixState = keepPrefix ? pending : kNoPrefix;
}

// DotFlag is left alone; an action that needs it cleared does so itself.
void Cancel(MachineState& m) {
  m.Mode.PrefixState = kNoPrefix;
}

// GTO CHS nnn: exactly three digits, then the pointer moves or "ERROR 4".
void LineNumberDigit(MachineState& m) {
  m.Work.LineDigitCount += 1;
  // The keys 0 1 2 give 0, then 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. Until the third digit the
  // prefix stays kPrefixGtoLine, which brings the next digit back here.
  m.Work.LineNumberValue = m.Work.LineNumberValue * 10 + LabelDigit(m.Work.CurrentCell);
  if (m.Work.LineDigitCount < 3) return;
  const int line = m.Work.LineNumberValue;
  if (line > m.Mode.StepCount) {
    ShowError(m, kErrorLabel);
    return;
  }
  GoToLine(m, line);
  ShowCurrentLine(m);
  Cancel(m);
}

void LeaveProgramMode(MachineState& m) {
  m.Work.ProgramMode = false;
  Cancel(m);
  ShowX(m);
}

// Exit with nothing pending ends program mode at line 000 and leaves the
// application; with a prefix pending it only cancels it.
void ExitKey(MachineState& m) {
  if (m.Mode.PrefixState != kNoPrefix) {
    Cancel(m);
    return;
  }
  m.Work.ExponentEntry = 0;
  m.Work.JumpTarget = 0;
  m.Work.ProgramMode = false;
  GoToLine(m, 0);
  ShowX(m);
  FinishOperation(m, kLiftUnchanged, 1);
  ExitApplication(m);
}

// Declared ahead because Perform and Apply call each other. The recursion ends at the second list,
// since neither kDigitRule nor kLetterRule holds a rule that leads to a further list.
void Apply(MachineState& m, std::span<const Rule> rules);

void Perform(MachineState& m, const Rule& rule) {
  const int state = m.Mode.PrefixState;
  switch (rule.action) {
    case Action::kMove:
      m.Mode.PrefixState = rule.arg;
      break;
    case Action::kMoveClearingDot:
      m.Mode.PrefixState = rule.arg;
      m.Work.DotFlag = 0;
      break;
    case Action::kRecord:
      Record(m, rule.arg, rule.shift, false);
      break;
    case Action::kRecordKeeping:
      Record(m, rule.arg, rule.shift, true);
      break;
    case Action::kRecordState:
      Record(m, state, rule.shift, false);
      break;
    case Action::kRecordUser:
      Record(m, UserTwin(m, rule.arg), rule.shift, false);
      break;
    case Action::kCancel:
      Cancel(m);
      break;
    case Action::kCancelClearingDot:
      Cancel(m);
      m.Work.DotFlag = 0;
      break;
    case Action::kIgnore:
      break;
    case Action::kMarkDot:
      m.Work.DotFlag = 1;
      break;
    case Action::kDigitRule:
      Apply(m, kDigitRule);
      break;
    case Action::kLetterRule:
      Apply(m, kLetterRule);
      break;
    case Action::kLineNumberStart:
      m.Mode.PrefixState = kPrefixGtoLine;
      m.Work.LineDigitCount = 0;
      m.Work.LineNumberValue = 0;
      break;
    case Action::kLineNumberDigit:
      LineNumberDigit(m);
      break;
    case Action::kDeleteStep:
      // The rules reach this, like kStepForward, only with no prefix pending, so there is nothing
      // to cancel. Stepping back and clearing are reached through g or f and have to cancel it.
      DeleteCurrentStep(m);
      ShowCurrentLine(m);
      break;
    case Action::kStepForward:
      StepForward(m);
      ShowCurrentLine(m);
      break;
    case Action::kStepBackward:
      StepBackward(m);
      ShowCurrentLine(m);
      Cancel(m);
      break;
    case Action::kClearProgram:
      ClearProgramMemory(m);
      ShowCurrentLine(m);
      Cancel(m);
      break;
    case Action::kToggleUser:
      m.Mode.UserMode = m.Mode.UserMode ? 0 : 1;
      Cancel(m);
      break;
    case Action::kLeaveProgramMode:
      LeaveProgramMode(m);
      break;
    case Action::kExit:
      ExitKey(m);
      break;
  }
}

void Apply(MachineState& m, std::span<const Rule> rules) {
  Perform(m, RuleFor(rules, m.Mode.PrefixState));
}

}  // namespace

void ProgramKey(MachineState& m) {
  const KeyCellId cell = m.Work.CurrentCell;
  if (!IsKeyCell(cell)) return;  // the two cells of column 10 without a key
  const Key key = KeyOfCell(cell);
  // Comes before the rule lookup, so entry ends whatever prefix is pending when ENTER is pressed.
  if (key == Key::Enter) TerminateEntry(m);
  Apply(m, kKeyRules[key]);
}

void EnterProgramMode(MachineState& m) {
  TerminateEntry(m);
  m.Work.ProgramMode = true;
  m.Program.ProgramEdited = false;
  // Drops a prefix left pending from run mode, so that the first key here is matched as the start
  // of a new sequence.
  SetPrefix(m, kNoPrefix);
  ShowCurrentLine(m);
}

}  // namespace quillix
