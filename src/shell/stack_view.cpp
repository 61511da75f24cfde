#include "shell/stack_view.h"

#include <cmath>

#include "core/display.h"
#include "core/messages.h"

namespace quillix {
namespace {

std::string Joined(const FormattedText& t) {
  return t.exponent.empty() ? t.text : t.text + " " + t.exponent;
}

std::string RealInView(const MachineState& m, double re) {
  return Joined(FormatNumber(re, CurrentFormat(m)));
}

std::string Descriptor(const MachineState& m, const Value& v) {
  const int k = static_cast<int>(v.re);
  if (k < 0 || k >= kMatrixCount) return "?";
  const MatrixBlock& b = m.Matrices[k];
  std::string text(1, static_cast<char>('A' + k));
  text += " " + std::to_string(b.rows) + "×" + std::to_string(b.cols);
  if (b.decomposed == 1) text += " LU";
  return text;
}

// " + 4.0000i" or " − 4.0000i": the sign between the parts, the magnitude
// after it.
std::string ImaginaryPart(const MachineState& m, double im) {
  const bool negative = std::signbit(im) && im != 0.0;
  return (negative ? " − " : " + ") + RealInView(m, std::fabs(im)) + "i";
}

bool ComplexShown(const MachineState& m) {
  return FlagSet(m, kFlagComplex);
}

}  // namespace

std::string ValueInView(const MachineState& m, const Value& v) {
  if (v.tag == kTagMatrix) return Descriptor(m, v);
  std::string text = RealInView(m, v.re);
  if (ComplexShown(m)) text += ImaginaryPart(m, v.im);
  return text;
}

std::string XAsDisplayed(const MachineState& m) {
  std::string text = m.Display.Text;
  if (!m.Display.ExponentText.empty()) text += " " + m.Display.ExponentText;
  if (m.Mode.EntryState == kMessageShown || DisplayHidden(m) || m.Work.ProgramMode) return text;
  if (m.X.tag == kTagMatrix) return Descriptor(m, m.X);
  if (ComplexShown(m)) text += ImaginaryPart(m, m.X.im);
  return text;
}

std::vector<StackLine> StackInView(const MachineState& m) {
  // A message, a run or a program line has the display: X is shown as a
  // value then.
  const bool displayShowsX =
      m.Mode.EntryState != kMessageShown && !DisplayHidden(m) && !m.Work.ProgramMode;
  return {{"X", displayShowsX ? XAsDisplayed(m) : ValueInView(m, m.X)},
          {"Y", ValueInView(m, m.Y)},
          {"Z", ValueInView(m, m.Z)},
          {"T", ValueInView(m, m.T)},
          {"LAST X", ValueInView(m, m.LastX)}};
}

}  // namespace quillix
