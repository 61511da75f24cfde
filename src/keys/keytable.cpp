/*
 * Holds the fixed map from a key's position to its behaviour and its printed labels. Each cell
 * joins a handler that performs the key, one for the moment it goes down, the shared ProgramKey
 * handler and three label texts. Handlers receive only the machine state, so one function can
 * serve several cells and choose its action from the pending prefix. Positions from outside should
 * pass IsValidCell before KeyAt indexes the table. The labels are also data, since LabelDigit
 * reads a number back from them.
 */
#include "core/keytable.h"

#include "keys/key_previews.h"
#include "keys/keys.h"
#include "keys/program_keys.h"
#include "program/execution.h"

namespace quillix {
namespace {

// Soft hyphen and superscript one, as in "SIN­¹".
#define INVERSE "\u00AD\u00B9"
// Minus sign, single right-pointing angle quotation mark and a blank.
#define ARROW "\u2212\u203A "

// Idle slots hold a handler that does nothing, so they can be called without a null test.
constexpr KeyHandler kNone = NoAction;

// The label order primary, f, g is fixed here and has to agree with the label indices, such as
// kPrimaryLabel.
constexpr KeyCell Cell(KeyHandler run, KeyHandler down, std::string_view primary,
                       std::string_view f, std::string_view g) {
  return KeyCell{run, down, ProgramKey, {primary, f, g}};
}

// The first index is the column, counted from the divide key at 0 to the square root key at 9;
// column 10 holds extra cells without labels. ENTER fills two rows, so both cells carry the same
// entry. Editing the primary text of a digit cell changes what LabelDigit returns for it.
constexpr KeyCell kKeyTable[kKeyColumns][kKeyRows] = {
    {
        Cell(DivideKey, DivideKeyDown, "÷", "Solve", "x≤y"),
        Cell(MultiplyKey, MultiplyKeyDown, "×", "Intg_x_y", "x=0"),
        Cell(SubtractKey, SumKeyDown, "−", "Re<>Im", "Test"),
        Cell(AddKey, SumKeyDown, "+", "Py,x", "Cy,x"),
    },
    {
        Cell(DigitKey, DigitKeyDown, "9", "ENG", "GRD"),
        Cell(DigitKey, DigitKeyDown, "6", "ISG", "F?"),
        Cell(DigitKey, kNone, "3", ARROW "RAD", ARROW "DEG"),
        Cell(SigmaPlusKey, kNone, "Σ+", "L.R.", "Σ-"),
    },
    {
        Cell(DigitKey, kNone, "8", "SCI", "RAD"),
        Cell(DigitKey, DigitKeyDown, "5", "DSE", "CF"),
        Cell(DigitKey, kNone, "2", ARROW "H.MS", ARROW "H"),
        Cell(DotKey, kNone, ".", "ŷ,r", "s"),
    },
    {
        Cell(DigitKey, kNone, "7", "FIX", "DEG"),
        Cell(DigitKey, kNone, "4", "x", "SF"),
        Cell(DigitKey, kNone, "1", ARROW "R", ARROW "P"),
        Cell(DigitKey, kNone, "0", "x!", "x-bar"),
    },
    {
        Cell(ChsKey, kNone, "CHS", "MATRIX", "ABS"),
        Cell(EexKey, kNone, "EEX", "RESULT", "π"),
        Cell(EnterCellKey, kNone, "ENTER", "RAN#", "LST x"),
        Cell(EnterCellKey, kNone, "ENTER", "RAN#", "LST x"),
    },
    {
        Cell(ReciprocalKey, ReciprocalKeyDown, "1/x", "E", "Δ%"),
        Cell(TanKey, kNone, "TAN", "I", "TAN" INVERSE),
        Cell(BackArrowKey, BackArrowKeyDown, "<-", "PREFIX", "CL x"),
        Cell(RclKey, kNone, "USER", "RCL", "MEM"),
    },
    {
        Cell(PowerKey, PowerKeyDown, "y^x", "D", "%"),
        Cell(CosKey, CosKeyDown, "COS", "(i)", "COS" INVERSE),
        Cell(ExchangeKey, kNone, "x<>y", "REG", "RND"),
        Cell(StoKey, kNone, "STO", "FRAC", "INT"),
    },
    {
        Cell(CommonExpKey, CommonExpKeyDown, "10^x", "C", "LOG"),
        Cell(SinKey, kNone, "SIN", "DIM", "SIN" INVERSE),
        Cell(RollDownCellKey, kNone, "R-DOWN", "PRGM", "R-UP"),
        Cell(GKey, kNone, "(g)", "(g)", "(g)"),
    },
    {
        Cell(ExpKey, ExpKeyDown, "e^x", "B", "LN"),
        Cell(GtoKey, kNone, "GTO", "HYP", "HYP" INVERSE),
        Cell(GsbKey, kNone, "GSB", "Σ", "RTN"),
        Cell(FKey, kNone, "(f)", "(f)", "(f)"),
    },
    {
        Cell(SqrtKey, SqrtKeyDown, "√x", "A", "x²"),
        Cell(SstKey, SstKeyDown, "SST", "LBL", "BST"),
        Cell(RunStopKey, kNone, "R/S", "PSE", "P/R"),
        Cell(OnKey, kNone, "", "", ""),
    },
    {
        Cell(NormalDistributionKey, kNone, "", "", ""),
        Cell(MemoryWindowKey, kNone, "", "", ""),
        Cell(kNone, kNone, "", "", ""),
        Cell(kNone, kNone, "", "", ""),
    },
};

#undef INVERSE
#undef ARROW

}  // namespace

bool IsValidCell(int column, int row) {
  return column >= 0 && column < kKeyColumns && row >= 0 && row < kKeyRows;
}

// The indices are not checked, and a position outside the table is undefined behaviour. The
// reference points into static storage and stays valid while the program runs.
const KeyCell& KeyAt(int column, int row) {
  return kKeyTable[column][row];
}

// Reads the leading decimal digits of the primary label: "7" gives 7, and "10^x" gives 1, then 1 *
// 10 + 0 = 10, and stops at the caret. A label without a leading digit gives 0, the same as the
// "0" key, so the result means something only for cells known to start with a digit.
int LabelDigit(KeyCellId id) {
  int value = 0;
  for (char c : KeyAt(id).labels[kPrimaryLabel]) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace quillix
