/*
 * Holds the labels of the keyboard cells in a constant table indexed by column, then row, then
 * label slot. KeyAt indexes it without a range check, so a column and row decoded from outside
 * data must pass IsValidCell first. LabelDigit reads a digit key's value from its primary label.
 */
#include "core/keytable.h"

namespace quillix {
namespace {

// Soft hyphen and superscript one, as in "SIN­¹".
#define INVERSE "\u00AD\u00B9"
// Minus sign, single right-pointing angle quotation mark and a blank.
#define ARROW "\u2212\u203A "

// The position of a row is its address: moving one changes what KeyAt returns for the cell
// constants and DigitCell. ENTER appears twice because the key covers rows 2 and 3 of column 4.
// Cells without a label hold empty strings.
constexpr KeyCell kKeyTable[kKeyColumns][kKeyRows] = {
    {
        {{"÷", "Solve", "x≤y"}},
        {{"×", "Intg_x_y", "x=0"}},
        {{"−", "Re<>Im", "Test"}},
        {{"+", "Py,x", "Cy,x"}},
    },
    {
        {{"9", "ENG", "GRD"}},
        {{"6", "ISG", "F?"}},
        {{"3", ARROW "RAD", ARROW "DEG"}},
        {{"Σ+", "L.R.", "Σ-"}},
    },
    {
        {{"8", "SCI", "RAD"}},
        {{"5", "DSE", "CF"}},
        {{"2", ARROW "H.MS", ARROW "H"}},
        {{".", "ŷ,r", "s"}},
    },
    {
        {{"7", "FIX", "DEG"}},
        {{"4", "x", "SF"}},
        {{"1", ARROW "R", ARROW "P"}},
        {{"0", "x!", "x-bar"}},
    },
    {
        {{"CHS", "MATRIX", "ABS"}},
        {{"EEX", "RESULT", "π"}},
        {{"ENTER", "RAN#", "LST x"}},
        {{"ENTER", "RAN#", "LST x"}},
    },
    {
        {{"1/x", "E", "Δ%"}},
        {{"TAN", "I", "TAN" INVERSE}},
        {{"<-", "PREFIX", "CL x"}},
        {{"USER", "RCL", "MEM"}},
    },
    {
        {{"y^x", "D", "%"}},
        {{"COS", "(i)", "COS" INVERSE}},
        {{"x<>y", "REG", "RND"}},
        {{"STO", "FRAC", "INT"}},
    },
    {
        {{"10^x", "C", "LOG"}},
        {{"SIN", "DIM", "SIN" INVERSE}},
        {{"R-DOWN", "PRGM", "R-UP"}},
        {{"(g)", "(g)", "(g)"}},
    },
    {
        {{"e^x", "B", "LN"}},
        {{"GTO", "HYP", "HYP" INVERSE}},
        {{"GSB", "Σ", "RTN"}},
        {{"(f)", "(f)", "(f)"}},
    },
    {
        {{"√x", "A", "x²"}},
        {{"SST", "LBL", "BST"}},
        {{"R/S", "PSE", "P/R"}},
        {{"", "", ""}},
    },
    {
        {{"", "", ""}},
        {{"", "", ""}},
        {{"", "", ""}},
        {{"", "", ""}},
    },
};

#undef INVERSE
#undef ARROW

}  // namespace

bool IsValidCell(int column, int row) {
  return column >= 0 && column < kKeyColumns && row >= 0 && row < kKeyRows;
}

const KeyCell& KeyAt(int column, int row) {
  return kKeyTable[column][row];
}

// Reading stops at the first character that is not a digit, so "7" gives 7 but "10^x" gives 10 and
// "CHS" gives 0. A result of 0 therefore does not prove a digit key.
int LabelDigit(KeyCellId id) {
  int value = 0;
  for (char c : KeyAt(id).labels[kPrimaryLabel]) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace quillix
