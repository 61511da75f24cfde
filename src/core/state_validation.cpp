#include "core/state_validation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string_view>

#include "base/rounding.h"
#include "core/keytable.h"
#include "core/prefix.h"
#include "core/step_code.h"

namespace quillix {
namespace {

struct WordRange {
  const char* name;
  std::int32_t ModeBlock::*word;
  std::int32_t low;
  std::int32_t high;
};

constexpr WordRange kModeWordRanges[] = {
    {"PrefixState", &ModeBlock::PrefixState, 0, kPrefixStates - 1},
    {"LayoutIndex", &ModeBlock::LayoutIndex, 0, kLayoutCount - 1},
    {"EntryState", &ModeBlock::EntryState, kKeying, kMessageShown},
    {"DisplayMode", &ModeBlock::DisplayMode, kModeSci, kModeEng},
    {"AngleMode", &ModeBlock::AngleMode, kAngleDeg, kAngleGrad},
    {"ResultMatrix", &ModeBlock::ResultMatrix, 0, kMatrixCount - 1},
    {"DisplayDigits", &ModeBlock::DisplayDigits, 0, 9},
    {"StepCount", &ModeBlock::StepCount, 0, kMaxSteps},
    {"ReturnStack depth", &ModeBlock::ReturnStackDepth, 0, kReturnStackSize},
    {"EvaluationState", &ModeBlock::EvaluationState, 0, kEvaluationSteps - 1},
    {"SeparatorSwap", &ModeBlock::SeparatorSwap, 0, 1},
    {"UserMode", &ModeBlock::UserMode, 0, 1},
    {"StackWindowShown", &ModeBlock::StackWindowShown, 0, 1},
    // An offset beyond a whole colour channel brightens nothing further; the
    // keys never leave this range from within it.
    {"BrightnessOffset", &ModeBlock::BrightnessOffset, -kColourChannelMax, kColourChannelMax},
};

constexpr std::int32_t kLargestColour =
    Rgb(kColourChannelMax, kColourChannelMax, kColourChannelMax);

constexpr const char* kStackNames[kStackLevels] = {"T", "Z", "Y", "X", "LAST X"};

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

std::string Describe(std::string_view field, std::int32_t value) {
  return std::string(field) + " is " + std::to_string(value);
}

std::string ModeFault(const ModeBlock& b) {
  for (const WordRange& r : kModeWordRanges) {
    if (!InRange(b.*r.word, r.low, r.high)) return Describe(r.name, b.*r.word);
  }
  // Line 000 up to the last step: a pointer or return line beyond it would
  // read past the program.
  if (!InRange(b.CurrentLine, 0, b.StepCount)) return Describe("CurrentLine", b.CurrentLine);
  // Lines above the depth are stale and never read before a push replaces them.
  for (int i = 0; i < b.ReturnStackDepth; ++i) {
    if (!InRange(b.ReturnStackLines[i], 0, b.StepCount)) {
      return Describe("ReturnStack line " + std::to_string(i + 1), b.ReturnStackLines[i]);
    }
  }
  for (int f = 0; f < kFlagCount; ++f) {
    if (!InRange(b.Flags[f], 0, 1)) return Describe("flag " + std::to_string(f), b.Flags[f]);
  }
  for (int c = 0; c < kDisplayColourCount; ++c) {
    if (!InRange(b.DisplayColours[c], 0, kLargestColour)) {
      return Describe("display colour " + std::to_string(c), b.DisplayColours[c]);
    }
  }
  return {};
}

bool Finite(double d) {
  return std::isfinite(d);
}

// Zero, or ten digits within the display's range: the display and the
// indirect index turn numbers into ints and digit strings that nothing else
// fits.
bool Holdable(double d) {
  if (d == 0) return true;
  if (!Finite(d) || std::fabs(d) > kMaxMagnitude || std::fabs(d) <= kMinMagnitude) return false;
  bool overflow = false;
  return RoundToTenDigits(d, overflow) == d;
}

// A descriptor's re selects one of the five matrices.
std::string ValueFault(const Value& v, const std::string& name) {
  if (!Holdable(v.re) || !Holdable(v.im)) return name + " is not a number the calculator holds";
  if (!InRange(v.tag, kTagNumber, kTagMatrix)) return Describe("the tag of " + name, v.tag);
  const bool matrixIndex = v.re >= 0 && v.re < kMatrixCount && v.re == std::trunc(v.re);
  if (v.tag == kTagMatrix && !matrixIndex) {
    return "the matrix descriptor in " + name + " names no matrix";
  }
  return {};
}

std::string ValuesFault(const StateImage& image) {
  for (int i = 0; i < kStackLevels; ++i) {
    std::string fault = ValueFault(image.Stack[i], std::string("stack level ") + kStackNames[i]);
    if (!fault.empty()) return fault;
  }
  for (int i = 0; i < kRegisterCount; ++i) {
    std::string fault = ValueFault(image.Registers[i], "register " + std::to_string(i));
    if (!fault.empty()) return fault;
  }
  return {};
}

std::string MatrixFault(const MatrixBlock& block, char letter) {
  const std::string name = std::string("matrix ") + letter;
  if (!InRange(block.rows, 0, kMatrixCapacity)) return Describe(name + " rows", block.rows);
  if (!InRange(block.cols, 0, kMatrixCapacity)) return Describe(name + " columns", block.cols);
  if (block.rows * block.cols > kMatrixCapacity) {
    return name + " is " + std::to_string(block.rows) + " x " + std::to_string(block.cols) +
           ", more than 64 elements";
  }
  // LU factors keep full precision; every use of them rounds.
  for (int i = 0; i < block.rows * block.cols; ++i) {
    const double e = block.elements[i];
    if (block.decomposed == 1 ? !Finite(e) : !Holdable(e)) {
      return name + " element " + std::to_string(i) + " is not a number the calculator holds";
    }
  }
  if (!InRange(block.decomposed, 0, 1)) return Describe(name + " decomposed", block.decomposed);
  if (block.decomposed == 0) return {};
  if (!Finite(block.parity)) return name + " parity is not a finite number";
  // LU factors are square, so at most 8 x 8, and their pivots are row
  // numbers within them.
  const int order = block.rows;
  if (block.cols != order) return name + " is decomposed but not square";
  for (int j = 0; j < order; ++j) {
    if (!InRange(block.pivots[j], 0, order - 1)) {
      return Describe(name + " pivot " + std::to_string(j), block.pivots[j]);
    }
  }
  return {};
}

// The longest display text is a listing line: line number, the longest
// prefix mnemonic, two blanks, a dot and a label, in UTF-8 bytes.
constexpr std::size_t kLongestDisplayText = 40;
constexpr std::size_t kExponentField = 3;  // a sign and two digits
// Ten digits, the point, and the 0 a number keyed from a point starts with.
constexpr std::size_t kLongestEntryText = 12;
constexpr int kMantissaDigits = 10;

StateImage ImageOf(const MachineState& m) {
  StateImage image;
  image.Mode = m.Mode;
  const Value* stack[kStackLevels] = {&m.T, &m.Z, &m.Y, &m.X, &m.LastX};
  for (int i = 0; i < kStackLevels; ++i) image.Stack[i] = *stack[i];
  std::copy(std::begin(m.Registers), std::end(m.Registers), image.Registers);
  std::copy(std::begin(m.Matrices), std::end(m.Matrices), image.Matrices);
  return image;
}

std::string LiveFault(const MachineState& m) {
  if (m.Program.steps.size() != static_cast<std::size_t>(m.Mode.StepCount)) {
    return Describe("program memory holding " + std::to_string(m.Program.steps.size()) +
                        " steps, the step count",
                    m.Mode.StepCount);
  }
  const DisplayState& d = m.Display;
  if (d.Text.size() > kLongestDisplayText) return "the display text \"" + d.Text + "\" is too long";
  if (d.ExponentText.size() > kExponentField)
    return "the exponent \"" + d.ExponentText + "\" is too long";
  if (d.EntryText.size() > kLongestEntryText)
    return "the number keyed \"" + d.EntryText + "\" is too long";
  if (!InRange(m.Work.DigitCount, 0, kMantissaDigits))
    return Describe("DigitCount", m.Work.DigitCount);
  const auto digitsKeyed = std::count_if(d.EntryText.begin(), d.EntryText.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; });
  if (digitsKeyed > kMantissaDigits)
    return "the number keyed \"" + d.EntryText + "\" has more than ten digits";
  if (!InRange(m.Work.DotFlag, 0, 1)) return Describe("DotFlag", m.Work.DotFlag);
  return {};
}

bool IsRealStep(std::int32_t code) {
  if (code < 0) return false;
  const DecodedStep s = DecodeStep(code);
  return s.prefix < kPrefixStates && IsValidCell(s.column, s.row) && s.shift <= kGLabel;
}

}  // namespace

std::string FixedPartFault(const StateImage& image) {
  std::string fault = ModeFault(image.Mode);
  if (fault.empty()) fault = ValuesFault(image);
  for (int i = 0; i < kMatrixCount && fault.empty(); ++i) {
    fault = MatrixFault(image.Matrices[i], static_cast<char>('A' + i));
  }
  return fault;
}

std::string MachineFault(const MachineState& m) {
  std::string fault = FixedPartFault(ImageOf(m));
  if (fault.empty()) fault = StepFault(m.Program);
  if (fault.empty()) fault = LiveFault(m);
  return fault;
}

std::string StepFault(const ProgramMemory& program) {
  for (std::size_t i = 0; i < program.steps.size(); ++i) {
    if (!IsRealStep(program.steps[i])) {
      return Describe("the step at line " + std::to_string(i + 1), program.steps[i]);
    }
  }
  return {};
}

}  // namespace quillix
