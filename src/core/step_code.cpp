#include "core/step_code.h"

#include "core/keytable.h"
#include "core/prefix.h"

namespace quillix {
namespace {

constexpr int kLabelPrefix = 32;
static_assert(kLabelPrefix == kPrefixLabel);
constexpr KeyCellId kSingleStepCell = CellOf(Key::Sst);

// The digit 0-9 of a digit key's cell, or -1.
int DigitOfCell(KeyCellId cell) {
  return LabelsAt(cell).facts.digit;
}

// The letter 0-4 (A-E) of a letter key's cell, or -1.
int LetterOfCell(KeyCellId cell) {
  return LabelsAt(cell).facts.letter;
}

// The label a label operand names: a digit with its dot, or a letter without
// one; -1 for anything else (the step is then replayed).
std::int32_t LabelNamed(const DecodedStep& s) {
  const KeyCellId cell{s.column, s.row};
  const int digit = DigitOfCell(cell);
  if (digit >= 0) return DigitLabelCode(digit, s.dot);
  const int letter = LetterOfCell(cell);
  if (letter >= 0 && s.dot == 0) return LetterLabelCode(letter);
  return -1;
}

// The prefixes whose digit operand names a register, the key's own prefix
// going no other way first (RCL f, STO f and the g ones do).
bool TakesRegisterDigit(int prefix) {
  switch (prefix) {
    case kPrefixRcl:
    case kPrefixSto:
    case kPrefixExchange:
    case kPrefixDse:
    case kPrefixIsg:
    case kPrefixUserSto:
    case kPrefixUserRcl:
      return true;
    default:
      return IsStoArithmetic(prefix) || IsRclArithmetic(prefix);
  }
}

StepAction LabelAction(int prefix) {
  switch (prefix) {
    case kPrefixLabel:
      return StepAction::kLabel;
    case kPrefixGto:
      return StepAction::kGoTo;
    case kPrefixGsb:
      return StepAction::kGoSub;
    default:
      return StepAction::kReplay;
  }
}

}  // namespace

std::int32_t EncodeStep(int prefix, int column, int row, int shift, int dot) {
  return shift * 10000 + row * 1000 + column * 100 + prefix + (dot == 1 ? 50 : 0);
}

DecodedStep DecodeStep(std::int32_t code) {
  DecodedStep s;
  const int low = code % 100;
  s.dot = low >= 50 ? 1 : 0;
  s.prefix = low >= 50 ? low - 50 : low;
  s.column = (code % 1000) / 100;
  s.row = (code % 10000) / 1000;
  s.shift = code / 10000;
  return s;
}

DecodedStep DecodeForRun(std::int32_t code) {
  DecodedStep s = DecodeStep(code);
  if (KeyCellId{s.column, s.row} == kSingleStepCell &&
      (s.prefix == kNoPrefix || s.prefix == kPrefixExponent)) {
    s.action = StepAction::kNothing;
    return s;
  }
  if (s.prefix == kNoPrefix && s.dot == 0) {
    const int digit = DigitOfCell(KeyCellId{s.column, s.row});
    if (digit >= 0) {
      s.action = StepAction::kDigit;
      s.operand = digit;
    } else if (KeyCellId{s.column, s.row} == kPointCell) {
      s.action = StepAction::kPoint;
    }
    return s;
  }
  const int digit = DigitOfCell(KeyCellId{s.column, s.row});
  if (digit >= 0 && TakesRegisterDigit(s.prefix)) {
    s.action = StepAction::kRegister;
    s.operand = digit + 10 * s.dot;
    return s;
  }
  if (digit >= 0 && s.prefix == kPrefixTest) {
    s.action = StepAction::kTest;
    s.operand = digit;
    return s;
  }
  const StepAction action = LabelAction(s.prefix);
  if (action == StepAction::kReplay) return s;
  s.label = LabelNamed(s);
  if (s.label >= 0) s.action = action;
  return s;
}

// EnterDigit and EnterDecimalPoint (core/entry.cpp) step by step, on the
// entry alone.
LiteralEntry KeyedLiteral(const DecodedStep* steps, int count) {
  constexpr int kMaxMantissaDigits = 10;
  LiteralEntry e;
  e.steps = count;
  e.startsWithDigit = steps[0].action == StepAction::kDigit;
  bool start = true;
  for (int i = 0; i < count; ++i) {
    const DecodedStep& s = steps[i];
    // Every step's key becomes the current cell, a digit past the tenth too.
    e.lastColumn = s.column;
    e.lastRow = s.row;
    if (s.action == StepAction::kDigit) {
      if (e.digitCount >= kMaxMantissaDigits) continue;
      e.digitCount += 1;
      int decimals = -1;
      if (start) {
        start = false;
        e.text.clear();
      } else if (e.decimalCount >= 0) {
        decimals = ++e.decimalCount;
      }
      e.text += static_cast<char>('0' + s.operand);
      e.shownDecimals = decimals;
    } else {
      if (start) {
        start = false;
        e.text.assign(1, '0');  // GCC 12 warns of an overlap in operator= here
        e.digitCount += 1;
      }
      if (e.decimalCount < 0) {
        e.decimalCount = 0;
        e.text += '.';
        e.shownDecimals = 0;
      }
    }
  }
  return e;
}

std::int32_t DigitLabelCode(int digit, int dot) {
  const KeyCellId c = DigitCell(digit);
  return EncodeStep(kLabelPrefix, c.column, c.row, 0, dot);
}

std::int32_t LetterLabelCode(int letter) {
  const KeyCellId c = CellOf(KeyOfLetter(letter));
  return EncodeStep(kLabelPrefix, c.column, c.row, kFLabel, 0);
}

}  // namespace quillix
