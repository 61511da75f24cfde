/*
 * Turns values and half-keyed numbers into the strings of m.Display, and reads the mode and flags
 * to tell which annunciators are lit. ShowX passes X to FormatX, which goes through FormatValue;
 * the two entry formatters work from EntryText and the sign flags instead, since X does not yet
 * hold the number being keyed. ShowX and FormatEntry return early while DisplayHidden holds, but
 * FormatX and FormatExponentEntry write whatever the run state.
 */
#include "core/display.h"

#include <cstdio>
#include <cstdlib>

#include "core/prefix.h"
#include "core/state.h"

namespace quillix {
namespace {

// The matrix index is held in v.re. With index 1 and a 2 by 3 matrix the text starts with B and
// ends with 2 and 3; an index out of range or a null `matrices` shows both dimensions as 0.
std::string DescriptorText(const Value& v, const MatrixBlock* matrices) {
  const int k = static_cast<int>(v.re);
  const bool valid = k >= 0 && k < kMatrixCount && matrices != nullptr;
  const int rows = valid ? matrices[k].rows : 0;
  const int cols = valid ? matrices[k].cols : 0;
  const bool decomposed = valid && matrices[k].decomposed == 1;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer,
                decomposed ? "%c - -      %d     %d" : "%c          %d     %d", 'A' + k, rows,
                cols);
  return buffer;
}

}  // namespace

FormattedText FormatValue(const Value& v, const DisplayFormat& f, const MatrixBlock* matrices) {
  if (v.tag == kTagMatrix) return {DescriptorText(v, matrices), ""};
  return FormatNumber(v.re, f);
}

DisplayFormat CurrentFormat(const MachineState& m) {
  return DisplayFormat{m.Mode.DisplayMode, m.Mode.DisplayDigits, m.Mode.SeparatorSwap};
}

void FormatX(MachineState& m, const Value& v, int n) {
  DisplayFormat f = CurrentFormat(m);
  f.digits = n;
  FormattedText t = FormatValue(v, f, m.Matrices);
  m.Display.Text = std::move(t.text);
  m.Display.ExponentText = std::move(t.exponent);
}

bool DisplayHidden(const MachineState& m) {
  return m.Work.WorkerActive && m.Work.ProgramRunning;
}

void ShowX(MachineState& m) {
  if (DisplayHidden(m)) return;
  FormatX(m, m.X, m.Mode.DisplayDigits);
}

void FormatEntry(MachineState& m, int decimals) {
  DisplayState& d = m.Display;
  if (DisplayHidden(m)) return;
  d.Text.clear();
  d.ExponentText.clear();
  const std::string& entry = d.EntryText;
  // `decimals` matters here only by its sign: negative means no point has been keyed.
  const std::size_t point = decimals >= 0 ? entry.find('.') : std::string::npos;
  const std::string integer = point == std::string::npos ? entry : entry.substr(0, point);
  std::string shown = GroupIntegerDigits(integer, GroupingChar(m.Mode.SeparatorSwap));
  if (point != std::string::npos) {
    shown += DecimalPointChar(m.Mode.SeparatorSwap);
    shown += entry.substr(point + 1);
  }
  if (d.MantissaNegative) {
    // A zero mantissa carries no sign. Back arrow on -0.5 leaves "0.", so the minus goes and the
    // next digit starts out positive.
    if (std::strtod(entry.c_str(), nullptr) == 0.0) {
      d.MantissaNegative = false;
      d.ExponentNegative = false;
    } else {
      shown.insert(shown.begin(), '-');
    }
  }
  d.Text = std::move(shown);
}

void FormatExponentEntry(MachineState& m, int exponent) {
  char buffer[16];
  // An int has no negative zero, so "-00" has to come from the flag; -5 prints as "-05" by itself.
  if (exponent == 0 && m.Display.ExponentNegative) {
    std::snprintf(buffer, sizeof buffer, "-%.2d", exponent);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2d", exponent);
  }
  m.Display.ExponentText = buffer;
}

std::string DisplayLine(const MachineState& m) {
  if (m.Display.ExponentText.empty()) return m.Display.Text;
  return m.Display.Text + " " + m.Display.ExponentText;
}

std::vector<std::string> AnnunciatorsShown(const MachineState& m) {
  std::vector<std::string> shown;
  const int prefix = m.Mode.PrefixState;
  // The range test keeps the prefix within the states PrefixAnnunciators is asked for.
  if (!m.Work.ProgramRunning && prefix >= 0 && prefix < kPrefixStates) {
    const PrefixAnnunciator& a = PrefixAnnunciators(prefix);
    for (std::string_view text : {a.f, a.g, a.word1, a.word2}) {
      if (!text.empty()) shown.emplace_back(text);
    }
  }
  if (m.Mode.UserMode) shown.emplace_back("USER");
  if (m.Mode.AngleMode == kAngleRad) shown.emplace_back("RAD");
  if (m.Mode.AngleMode == kAngleGrad) shown.emplace_back("GRAD");
  if (FlagSet(m, kFlagComplex)) shown.emplace_back("C");
  if (m.Work.ProgramMode) shown.emplace_back("PRGM");
  return shown;
}

}  // namespace quillix
