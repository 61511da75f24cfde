#pragma once

// The 45 prefix states a keystroke sequence passes through (f, g, STO, GTO, ...), the
// annunciators each one lights, and the moves between them.

#include <string_view>

namespace quillix {

struct MachineState;

inline constexpr int kPrefixStates = 45;

// Prefix states named where the code tests them.
enum Prefix : int {
  kNoPrefix = 0,
  kPrefixF = 1,
  kPrefixG = 2,
  kPrefixRcl = 3,
  kPrefixSto = 4,
  kPrefixRclF = 5,
  kPrefixStoF = 6,
  kPrefixRclG = 7,
  kPrefixStoG = 8,
  kPrefixExponent = 9,
  kPrefixGto = 10,
  kPrefixFix = 11,
  kPrefixSci = 12,
  kPrefixEng = 13,
  kPrefixCf = 14,
  kPrefixSf = 15,
  kPrefixHold = 16,
  kPrefixHyp = 17,
  kPrefixExchange = 18,
  kPrefixInverseHyp = 19,
  kPrefixDim = 20,
  kPrefixMatrix = 21,
  kPrefixStoMatrix = 22,
  kPrefixRclMatrix = 23,
  kPrefixRclDim = 24,
  kPrefixResult = 25,
  kPrefixDse = 26,
  kPrefixIsg = 27,
  kPrefixFlagTest = 28,
  kPrefixSolve = 29,
  kPrefixTest = 30,
  kPrefixGsb = 31,
  kPrefixLabel = 32,
  kPrefixStoAdd = 33,
  kPrefixStoSubtract = 34,
  kPrefixStoMultiply = 35,
  kPrefixStoDivide = 36,
  kPrefixRclAdd = 37,
  kPrefixRclSubtract = 38,
  kPrefixRclMultiply = 39,
  kPrefixRclDivide = 40,
  kPrefixGtoLine = 41,
  kPrefixUserSto = 42,
  kPrefixUserRcl = 43,
  kPrefixIntegrate = 44,
};

// The four annunciator slots of a prefix state: f, g, word 1, word 2.
struct PrefixAnnunciator {
  std::string_view f;
  std::string_view g;
  std::string_view word1;
  std::string_view word2;
};

const PrefixAnnunciator& PrefixAnnunciators(int state);

// Moves to prefix state n; 0 falls back to exponent entry while it is active.
void SetPrefix(MachineState& m, int n);
// SetPrefix for the keys that begin (or, pressed twice, abandon) an operand
// sequence: STO, RCL, GTO, GSB, x><, DSE, ISG, SOLVE, INTGRL. A "." left over
// from an abandoned sequence must not turn the register or label keyed next
// into its dotted twin (x>< 3 exchanging with R.3).
void SetPrefixClearingDot(MachineState& m, int n);

bool IsFState(int state);  // f, RCL f, STO f
bool IsGState(int state);  // g, RCL g, STO g
bool IsStoArithmetic(int state);
bool IsRclArithmetic(int state);
// RCL, RCL f, u RCL and RCL arithmetic; STO, STO f, u STO and STO arithmetic.
bool IsRecallState(int state);
bool IsStoreState(int state);
bool AcceptsDot(int state);  // "." marks a register .0-.9 or label .0-.9

}  // namespace quillix
