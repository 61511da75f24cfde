/*
 * Turns the machine's state into text in two forms: strings in the display's format for panels,
 * and tab-separated rows at ten digits for the clipboard. On the panel side ValueInView chooses
 * between a matrix descriptor and a formatted number, with the imaginary part added in complex
 * mode; on the clipboard side Copied formats the numbers. The state is only read.
 */
#include "shell/stack_view.h"

#include <cmath>
#include <cstdio>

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

// The value's real part holds the matrix's index, 0 for A. An index of 1 with 2 rows, 3 columns
// and decomposed at 1 gives "B 2×3 LU"; an index out of range gives "?".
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
  // signbit is also true for -0.0, which the second test keeps as a plus. fabs below stops the
  // number from bringing a second sign.
  const bool negative = std::signbit(im) && im != 0.0;
  return (negative ? " − " : " + ") + RealInView(m, std::fabs(im)) + "i";
}

bool ComplexShown(const MachineState& m) {
  return FlagSet(m, kFlagComplex);
}

// Ten digits, as the clipboard takes a number, with the mark shown.
std::string Copied(const MachineState& m, double v) {
  char text[48];
  // %G drops trailing zeros and turns to an exponent for large or small values: 0.5 stays "0.5",
  // 12345678901 becomes "1.23456789E+10".
  std::snprintf(text, sizeof text, "%.10G", v);
  std::string out = text;
  for (char& c : out) {
    if (c == '.' && m.Mode.SeparatorSwap) c = ',';
  }
  return out;
}

bool MatrixInRange(int matrix) {
  return matrix >= 0 && matrix < kMatrixCount;
}

}  // namespace

std::string ValueInView(const MachineState& m, const Value& v) {
  if (v.tag == kTagMatrix) return Descriptor(m, v);
  std::string text = RealInView(m, v.re);
  if (ComplexShown(m)) text += ImaginaryPart(m, v.im);
  return text;
}

// Starts from the display's own text rather than from X's real part, so digits still being keyed
// appear as typed.
std::string XAsDisplayed(const MachineState& m) {
  std::string text = m.Display.Text;
  if (!m.Display.ExponentText.empty()) text += " " + m.Display.ExponentText;
  // In these states the text is not X's value, so neither a descriptor nor an imaginary part may
  // be joined to it.
  if (m.Mode.EntryState == kMessageShown || DisplayHidden(m) || m.Work.ProgramMode) return text;
  if (m.X.tag == kTagMatrix) return Descriptor(m, m.X);
  if (ComplexShown(m)) text += ImaginaryPart(m, m.X.im);
  return text;
}

std::vector<StackLine> RegistersInView(const MachineState& m) {
  std::vector<StackLine> lines;
  for (int i = 0; i < 10; ++i)
    lines.push_back({"R" + std::to_string(i), ValueInView(m, m.Registers[i])});
  for (int i = 0; i < 10; ++i) {
    // The dotted registers follow the first ten in the array: R.3 is Registers[13].
    lines.push_back({"R." + std::to_string(i), ValueInView(m, m.Registers[10 + i])});
  }
  lines.push_back({"RI", ValueInView(m, m.Registers[kRegisterI])});
  return lines;
}

std::vector<std::vector<std::string>> MatrixInView(const MachineState& m, int matrix) {
  std::vector<std::vector<std::string>> rows;
  if (!MatrixInRange(matrix)) return rows;
  const MatrixBlock& b = m.Matrices[matrix];
  for (int r = 0; r < b.rows; ++r) {
    std::vector<std::string>& row = rows.emplace_back();
    // Elements are stored row by row: in a 2×3 matrix, row 1, column 2 (from 0) is element 1 * 3 +
    // 2 = 5.
    for (int c = 0; c < b.cols; ++c) row.push_back(RealInView(m, b.elements[r * b.cols + c]));
  }
  return rows;
}

std::string StackAsText(const MachineState& m) {
  const std::pair<const char*, const Value*> levels[] = {
      {"X", &m.X}, {"Y", &m.Y}, {"Z", &m.Z}, {"T", &m.T}, {"LAST X", &m.LastX}};
  std::string text;
  for (const auto& [label, v] : levels) {
    text += label;
    text += '\t';
    if (v->tag == kTagMatrix) {
      text += Descriptor(m, *v);
    } else {
      // Real and imaginary parts go into separate columns, so a spreadsheet can take each as a
      // number.
      text += Copied(m, v->re);
      if (ComplexShown(m)) text += "\t" + Copied(m, v->im);
    }
    text += '\n';
  }
  return text;
}

std::string MatrixAsText(const MachineState& m, int matrix) {
  std::string text;
  if (!MatrixInRange(matrix)) return text;
  const MatrixBlock& b = m.Matrices[matrix];
  for (int r = 0; r < b.rows; ++r) {
    for (int c = 0; c < b.cols; ++c) {
      // Tabs stand only between elements; one at the end would add an empty column.
      if (c > 0) text += '\t';
      text += Copied(m, b.elements[r * b.cols + c]);
    }
    text += '\n';
  }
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
