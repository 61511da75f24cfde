/*
 * Holds one constant row of labels and facts for each key and looks rows up by key, cell, digit or
 * letter. KeyTable accepts the rows only in the order of Key, so a key's number is also its row
 * number. The functions between the table and the lookups run only at compile time, in
 * static_asserts that tie the facts to the labels and to kKeyCells; a row edited on one side alone
 * stops the build. The lookups lean on those checks, above all on each digit and letter having
 * exactly one key.
 */
#include "core/key_labels.h"

namespace quillix {
namespace {

// Neither a digit nor a letter, and on the keyboard. The checks below pass only because KeyFacts
// defaults to a negative digit, a negative letter and onKeyboard true, so changing a default
// breaks the build.
constexpr KeyFacts kPlainKey{};
constexpr KeyFacts kOffKeyboard{.onKeyboard = false};
// Names one member and leaves the rest at their defaults, so a digit key is not a letter key as
// well.
constexpr KeyFacts Digit(int digit) {
  return {.digit = digit};
}
// Letters count from 0, so Letter(0) is A and Letter(4) is E; KeyOfLetter takes the same numbers.
constexpr KeyFacts Letter(int letter) {
  return {.letter = letter};
}

// Each row: the listed labels (primary, f, g), the printed ones, the spoken
// ones, the typed names, and what the key is. Soft hyphen and superscript
// one end "SIN\u00AD\u00B9"; an arrow label is a minus sign, a single
// right-pointing angle quotation mark and a blank before the unit. The RCL
// key lists "USER" first, as it is stored, but prints its own name first.
constexpr KeyArray<KeyLabels> kKeyLabels = KeyTable<KeyLabels>({
    {Key::Divide,
     {{"÷", "Solve", "x≤y"},
      {"÷", "SOLVE", "x≤y"},
      {"divide", "solve", "x less than or equal to y"},
      {"/"},
      kPlainKey}},
    {Key::Multiply,
     {{"×", "Intg_x_y", "x=0"},
      {"×", "∫ₓʸ", "x=0"},
      {"multiply", "integrate", "x equals zero"},
      {"*"},
      kPlainKey}},
    {Key::Subtract,
     {{"−", "Re<>Im", "Test"},
      {"−", "Re≷Im", "TEST"},
      {"subtract", "real exchange imaginary", "test"},
      {"-"},
      kPlainKey}},
    {Key::Add,
     {{"+", "Py,x", "Cy,x"},
      {"+", "Py,x", "Cy,x"},
      {"add", "permutations", "combinations"},
      {"+"},
      kPlainKey}},
    {Key::Nine,
     {{"9", "ENG", "GRD"},
      {"9", "ENG", "GRD"},
      {"9", "engineering notation", "grads"},
      {"9"},
      Digit(9)}},
    {Key::Six,
     {{"6", "ISG", "F?"},
      {"6", "ISG", "F?"},
      {"6", "increment and skip", "flag set"},
      {"6"},
      Digit(6)}},
    {Key::Three,
     {{"3", "\u2212\u203A RAD", "\u2212\u203A DEG"},
      {"3", "→RAD", "→DEG"},
      {"3", "to radians", "to degrees"},
      {"3"},
      Digit(3)}},
    {Key::SigmaPlus,
     {{"Σ+", "L.R.", "Σ-"},
      {"Σ+", "L.R.", "Σ−"},
      {"sigma plus", "linear regression", "sigma minus"},
      {"S+"},
      kPlainKey}},
    {Key::Eight,
     {{"8", "SCI", "RAD"},
      {"8", "SCI", "RAD"},
      {"8", "scientific notation", "radians"},
      {"8"},
      Digit(8)}},
    {Key::Five,
     {{"5", "DSE", "CF"},
      {"5", "DSE", "CF"},
      {"5", "decrement and skip", "clear flag"},
      {"5"},
      Digit(5)}},
    {Key::Two,
     {{"2", "\u2212\u203A H.MS", "\u2212\u203A H"},
      {"2", "→H.MS", "→H"},
      {"2", "to hours minutes seconds", "to hours"},
      {"2"},
      Digit(2)}},
    {Key::Point,
     {{".", "ŷ,r", "s"},
      {".", "ŷ,r", "s"},
      {"decimal point", "estimate and correlation", "standard deviation"},
      {"."},
      kPlainKey}},
    {Key::Seven,
     {{"7", "FIX", "DEG"},
      {"7", "FIX", "DEG"},
      {"7", "fixed notation", "degrees"},
      {"7"},
      Digit(7)}},
    {Key::Four,
     {{"4", "x", "SF"}, {"4", "x≷", "SF"}, {"4", "x exchange", "set flag"}, {"4"}, Digit(4)}},
    {Key::One,
     {{"1", "\u2212\u203A R", "\u2212\u203A P"},
      {"1", "→R", "→P"},
      {"1", "to rectangular", "to polar"},
      {"1"},
      Digit(1)}},
    {Key::Zero,
     {{"0", "x!", "x-bar"}, {"0", "x!", "x̄"}, {"0", "factorial", "mean"}, {"0"}, Digit(0)}},
    {Key::Chs,
     {{"CHS", "MATRIX", "ABS"},
      {"CHS", "MATRIX", "ABS"},
      {"change sign", "matrix", "absolute value"},
      {"CHS"},
      kPlainKey}},
    {Key::Eex,
     {{"EEX", "RESULT", "π"},
      {"EEX", "RESULT", "π"},
      {"enter exponent", "result", "pi"},
      {"EEX"},
      kPlainKey}},
    {Key::Enter,
     {{"ENTER", "RAN#", "LST x"},
      {"ENTER", "RAN#", "LSTx"},
      {"ENTER", "random number", "last x"},
      {"ENTER"},
      kPlainKey}},
    {Key::Reciprocal,
     {{"1/x", "E", "Δ%"},
      {"1/x", "E", "Δ%"},
      {"reciprocal", "E", "percent change"},
      {"1/X"},
      Letter(4)}},
    {Key::Tan,
     {{"TAN", "I", "TAN\u00AD\u00B9"},
      {"TAN", "I", "TAN⁻¹"},
      {"tangent", "I", "arc tangent"},
      {"TAN"},
      kPlainKey}},
    {Key::BackArrow,
     {{"<-", "PREFIX", "CL x"},
      {"←", "PREFIX", "CLx"},
      {"backspace", "prefix", "clear x"},
      {"<-", "BSP"},
      kPlainKey}},
    {Key::Rcl,
     {{"USER", "RCL", "MEM"},
      {"RCL", "USER", "MEM"},
      {"recall", "user mode", "memory"},
      {"RCL"},
      kPlainKey}},
    {Key::Power,
     {{"y^x", "D", "%"}, {"yˣ", "D", "%"}, {"y to the x", "D", "percent"}, {"Y^X"}, Letter(3)}},
    {Key::Cos,
     {{"COS", "(i)", "COS\u00AD\u00B9"},
      {"COS", "(i)", "COS⁻¹"},
      {"cosine", "indirect i", "arc cosine"},
      {"COS"},
      kPlainKey}},
    {Key::Exchange,
     {{"x<>y", "REG", "RND"},
      {"x≷y", "REG", "RND"},
      {"x exchange y", "registers", "round"},
      {"X<>Y"},
      kPlainKey}},
    {Key::Sto,
     {{"STO", "FRAC", "INT"},
      {"STO", "FRAC", "INT"},
      {"store", "fractional part", "integer part"},
      {"STO"},
      kPlainKey}},
    {Key::CommonExp,
     {{"10^x", "C", "LOG"},
      {"10ˣ", "C", "LOG"},
      {"10 to the x", "C", "common logarithm"},
      {"10^X"},
      Letter(2)}},
    {Key::Sin,
     {{"SIN", "DIM", "SIN\u00AD\u00B9"},
      {"SIN", "DIM", "SIN⁻¹"},
      {"sine", "dimension", "arc sine"},
      {"SIN"},
      kPlainKey}},
    {Key::RollDown,
     {{"R-DOWN", "PRGM", "R-UP"},
      {"R↓", "PRGM", "R↑"},
      {"roll down", "program", "roll up"},
      {"RDN"},
      kPlainKey}},
    {Key::G, {{"(g)", "(g)", "(g)"}, {"g", "", ""}, {"g", "", ""}, {"G"}, kPlainKey}},
    {Key::Exp,
     {{"e^x", "B", "LN"},
      {"eˣ", "B", "LN"},
      {"e to the x", "B", "natural logarithm"},
      {"EXP"},
      Letter(1)}},
    {Key::Gto,
     {{"GTO", "HYP", "HYP\u00AD\u00B9"},
      {"GTO", "HYP", "HYP⁻¹"},
      {"go to", "hyperbolic", "inverse hyperbolic"},
      {"GTO"},
      kPlainKey}},
    {Key::Gsb,
     {{"GSB", "Σ", "RTN"},
      {"GSB", "Σ", "RTN"},
      {"go to subroutine", "sigma", "return"},
      {"GSB"},
      kPlainKey}},
    {Key::F, {{"(f)", "(f)", "(f)"}, {"f", "", ""}, {"f", "", ""}, {"F"}, kPlainKey}},
    {Key::Sqrt,
     {{"√x", "A", "x²"},
      {"√x", "A", "x²"},
      {"square root", "A", "x squared"},
      {"SQRT"},
      Letter(0)}},
    {Key::Sst,
     {{"SST", "LBL", "BST"},
      {"SST", "LBL", "BST"},
      {"single step", "label", "back step"},
      {"SST"},
      kPlainKey}},
    {Key::RunStop,
     {{"R/S", "PSE", "P/R"},
      {"R/S", "PSE", "P/R"},
      {"R/S", "pause", "program or run"},
      {"R/S"},
      kPlainKey}},
    {Key::On, {{"", "", ""}, {"ON", "", ""}, {"ON", "", ""}, {"ON"}, kPlainKey}},
    {Key::Normal,
     {{"", "", ""},
      {"Φ(x)", "", "Φ⁻¹"},
      {"normal distribution", "", "inverse normal distribution"},
      {"PHI"},
      kOffKeyboard}},
    {Key::Memory,
     {{"", "", ""}, {"MEM", "", ""}, {"memory window", "", ""}, {"MEM"}, kOffKeyboard}},
});

// Checks both directions. A row with a digit fact must have that digit as its listed primary label
// and first typed name, and a row without one must not be labelled with a lone digit. The count at
// the end then finds digits that are missing or given twice.
constexpr bool DigitsAreTheirLabels() {
  int seen[10] = {};
  for (const KeyLabels& k : kKeyLabels) {
    if (k.facts.digit < 0) {
      const std::string_view primary = k.listed[kPrimaryLabel];
      // Catches a row labelled "7" whose facts were left at kPlainKey. A longer label that starts
      // with a digit, such as "10^x", passes.
      if (primary.size() == 1 && primary[0] >= '0' && primary[0] <= '9') return false;
      continue;
    }
    // Comes before the digit is used as an index: `seen` ends at 9.
    if (k.facts.digit > 9) return false;
    // A view of one character inside the literal, so nothing is copied; digit 7 gives "7".
    const std::string_view expected(&"0123456789"[k.facts.digit], 1);
    if (k.listed[kPrimaryLabel] != expected || k.typed[0] != expected) return false;
    ++seen[k.facts.digit];
  }
  // A count of 0 means no key enters the digit. With 2, KeyOfDigit would find the first of the two
  // keys and never the other.
  for (int count : seen) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(DigitsAreTheirLabels(), "each digit is one key, whose label is the digit");

// Works like the digit check but on the listed f label, since the letters are shifted labels: the
// key with Letter(3) has "y^x" as its primary label and must have "D" as its f label. Rows without
// a letter are skipped, so TAN may carry the f label "I". A letter key that lost its fact is still
// caught, as its count stays 0.
constexpr bool LettersAreTheirFLabels() {
  int seen[kLetterKeys] = {};
  for (const KeyLabels& k : kKeyLabels) {
    if (k.facts.letter < 0) continue;
    if (k.facts.letter >= kLetterKeys) return false;
    const std::string_view expected(&"ABCDE"[k.facts.letter], 1);
    if (k.listed[kFLabel] != expected) return false;
    ++seen[k.facts.letter];
  }
  for (int count : seen) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(LettersAreTheirFLabels(), "A to E are five keys, whose f labels are the letter");

// Compares the onKeyboard fact with the column in kKeyCells, in both directions. Normal sits in
// column 10 and must be marked off the keyboard; ON, in column 9, must not be. A key moved to or
// from the last column needs its facts changed too.
constexpr bool OffKeyboardIsColumnTen() {
  for (int i = 0; i < kKeyCount; ++i) {
    const bool off = kKeyCells.values[i].column == kKeyColumns - 1;
    // One index serves both tables because KeyTable holds each of them to the order of Key.
    if (kKeyLabels.values[i].facts.onKeyboard == off) return false;
  }
  return true;
}
static_assert(OffKeyboardIsColumnTen(), "the keys off the keyboard are the keys of column 10");

// Asks only for the primary printed and spoken labels and the first typed name. The f and g labels
// may be empty, as on the G key, and so may the listed ones, as on ON.
constexpr bool EveryKeyNamed() {
  for (const KeyLabels& k : kKeyLabels) {
    if (k.printed[kPrimaryLabel].empty() || k.spoken[kPrimaryLabel].empty() || k.typed[0].empty())
      return false;
  }
  return true;
}
static_assert(EveryKeyNamed(), "every key is printed, spoken and typed");

// Stands in for cells that hold no key, so that LabelsAt can return a reference in every case.
// Being a constant at namespace scope, it lives as long as the program.
constexpr KeyLabels kNoLabels{};

}  // namespace

// Indexes the table directly, so the argument must be a real key: Key::Count is one past the last
// row. The reference is to constant data and may be kept.
const KeyLabels& LabelsOf(Key key) {
  return kKeyLabels[key];
}

// The test has to come first, because KeyOfCell would turn the -1 of an empty cell into a Key and
// index the table with it. It also rejects cells outside the grid. Column 4, rows 2 and 3 both
// give the labels of ENTER, while column 10, row 2 gives kNoLabels.
const KeyLabels& LabelsAt(KeyCellId cell) {
  return IsKeyCell(cell) ? LabelsOf(KeyOfCell(cell)) : kNoLabels;
}

// Searches because the rows follow the keyboard's columns and not the digits: 9 is in row 4 and 7
// in row 12. The digit check ensures one match for 0 to 9. A number above 9 matches no row and
// gives Key::Zero, which a caller cannot tell from the answer for 0.
Key KeyOfDigit(int digit) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeyLabels.values[i].facts.digit == digit) return static_cast<Key>(i);
  }
  return Key::Zero;
}

// The same search over the letter facts: 0 gives Key::Sqrt, the A key, and 4 gives
// Key::Reciprocal, the E key. A number above 4 also ends at Key::Sqrt, so callers that must tell
// the two apart have to check the range themselves.
Key KeyOfLetter(int letter) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeyLabels.values[i].facts.letter == letter) return static_cast<Key>(i);
  }
  return Key::Sqrt;
}

}  // namespace quillix
