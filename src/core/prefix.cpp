/*
 * Tracks which prefix is pending between keystrokes and maps each state to the annunciators it
 * lights. SetPrefix makes the moves and treats exponent entry specially: ExponentEntry remembers
 * it while another prefix is pending. The predicates below group the states by their number, so
 * they depend on the values in the Prefix enum.
 */
#include "core/prefix.h"

#include <iterator>

#include "core/state.h"

namespace quillix {
namespace {

// The row number is the prefix state. The assertions catch a missing row or an unnamed last state,
// but not two rows swapped.
constexpr PrefixAnnunciator kAnnunciators[] = {
    {"", "", "", ""},           // 0
    {"f", "", "", ""},          // 1
    {"", "g", "", ""},          // 2
    {"", "", "RCL", ""},        // 3
    {"", "", "STO", ""},        // 4
    {"f", "", "RCL", ""},       // 5
    {"f", "", "STO", ""},       // 6
    {"", "g", "RCL", ""},       // 7
    {"", "g", "STO", ""},       // 8
    {"", "", "", ""},           // 9
    {"", "", "GTO", ""},        // 10
    {"f", "", "", "FIX"},       // 11
    {"f", "", "", "SCI"},       // 12
    {"f", "", "", "ENG"},       // 13
    {"", "g", "", "CF"},        // 14
    {"", "g", "", "SF"},        // 15
    {"", "", "", ""},           // 16
    {"f", "", "", "HYP"},       // 17
    {"f", "", "", "x><"},       // 18
    {"", "g", "INV", "HYP"},    // 19
    {"f", "", "", "DIM"},       // 20
    {"f", "", "", "MATRIX"},    // 21
    {"", "", "STO", "MATRIX"},  // 22
    {"", "", "RCL", "MATRIX"},  // 23
    {"", "", "RCL", "DIM"},     // 24
    {"f", "", "", "RESULT"},    // 25
    {"f", "", "", "DSE"},       // 26
    {"f", "", "", "ISG"},       // 27
    {"", "g", "F?", ""},        // 28
    {"f", "", "", "SOLVE"},     // 29
    {"", "g", "TEST", ""},      // 30
    {"", "", "", "GSB"},        // 31
    {"f", "", "", "LBL"},       // 32
    {"", "", "STO +", ""},      // 33
    {"", "", "STO -", ""},      // 34
    {"", "", "STO ×", ""},      // 35
    {"", "", "STO ÷", ""},      // 36
    {"", "", "RCL +", ""},      // 37
    {"", "", "RCL -", ""},      // 38
    {"", "", "RCL ×", ""},      // 39
    {"", "", "RCL ÷", ""},      // 40
    {"", "", "GTO", "CHS"},     // 41
    {"", "", "STO", ""},        // 42
    {"", "", "RCL", ""},        // 43
    {"f", "", "", "INTGRL"},    // 44
};
static_assert(std::size(kAnnunciators) == kPrefixStates, "one row per prefix state");
static_assert(kPrefixIntegrate + 1 == kPrefixStates, "the last prefix state is named");

}  // namespace

const PrefixAnnunciator& PrefixAnnunciators(int state) {
  // A state out of range gets the blank row, so the caller can use the reference without a check.
  if (state < 0 || state >= kPrefixStates) return kAnnunciators[0];
  return kAnnunciators[state];
}

void SetPrefix(MachineState& m, int n) {
  if (n == kPrefixExponent) {
    m.Work.ExponentEntry = 1;
    m.Mode.PrefixState = kPrefixExponent;
  } else if (n == kNoPrefix) {
    // With exponent entry active, moving to STO and then to 0 returns to state 9, not 0. To leave
    // exponent entry for good, ExponentEntry must be cleared first, as TerminateEntry does.
    m.Mode.PrefixState = m.Work.ExponentEntry ? kPrefixExponent : kNoPrefix;
  } else {
    m.Mode.PrefixState = n;
  }
}

void SetPrefixClearingDot(MachineState& m, int n) {
  m.Work.DotFlag = 0;
  SetPrefix(m, n);
}

bool IsFState(int s) {
  return s == kPrefixF || s == kPrefixRclF || s == kPrefixStoF;
}
bool IsGState(int s) {
  return s == kPrefixG || s == kPrefixRclG || s == kPrefixStoG;
}
bool IsStoArithmetic(int s) {
  // The range test needs the four STO operations to stay consecutive, 33 to 36.
  return s >= kPrefixStoAdd && s <= kPrefixStoDivide;
}
bool IsRclArithmetic(int s) {
  // Likewise the RCL operations must stay consecutive, 37 to 40.
  return s >= kPrefixRclAdd && s <= kPrefixRclDivide;
}
bool IsRecallState(int s) {
  // RCL g and the matrix and dimension forms of RCL do not count as recall states here.
  return s == kPrefixRcl || s == kPrefixRclF || s == kPrefixUserRcl || IsRclArithmetic(s);
}
bool IsStoreState(int s) {
  return s == kPrefixSto || s == kPrefixStoF || s == kPrefixUserSto || IsStoArithmetic(s);
}

bool AcceptsDot(int s) {
  switch (s) {
    case kPrefixRcl:
    case kPrefixSto:
    case kPrefixGto:
    case kPrefixExchange:
    case kPrefixDse:
    case kPrefixIsg:
    case kPrefixSolve:
    case kPrefixGsb:
    case kPrefixIntegrate:
      return true;
    default:
      // The eight arithmetic states also take a dotted register. The f and g forms of STO and RCL
      // fall through to here and give false.
      return IsStoArithmetic(s) || IsRclArithmetic(s);
  }
}

}  // namespace quillix
