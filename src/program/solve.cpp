/*
 * Looks for a zero of a function evaluated one point at a time, so each step does a small piece,
 * names the state to go on with and leaves its numbers in SolveState. Two estimates are evaluated
 * and ordered, then Walk tries secant points; JudgeTrial turns to Parabola when a trial is no
 * better, and Extrapolate takes over when the two values are nearly equal. A sign change leads to
 * StartBracket and the Bracket loop. Succeed and Fail both store the results, and RootFound
 * carries the outcome to ContinueProgram.
 */
#include "program/solve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/rounding.h"
#include "base/status.h"
#include "core/messages.h"
#include "core/program_memory.h"

namespace quillix {
namespace {

// The states of the machine, in the order of kSolveSteps; the state word
// of the mode block holds their numbers.
enum class SolveStep {
  TakeFirstEstimates,
  EvaluateFirst,
  CollectFirst,
  EvaluateSecond,
  CollectSecond,
  OrderEstimates,
  Walk,
  CollectTrial,
  JudgeTrial,
  CollectExtrapolation,
  StartBracket,
  Bracket,
  EvaluateBracketPoint,
  CollectBracketPoint,
  CollectParabola,
  JudgeParabola,
  Count,
};

constexpr double kSecondEstimateFromZero = 1e-7;
constexpr double kSecondEstimateFactor = 0.99;
constexpr double kRelativeTolerance = 6e-12;
constexpr double kAbsoluteTolerance = 5e-11;
constexpr double kFlatness = 3e-12;
constexpr double kStepLimit = 95.53;
constexpr double kBackStep = -0.5;
constexpr int kMaxExtrapolations = 20;
constexpr int kMaxParabolas = 2;
constexpr int kMaxBrentSteps = 500;

SolveState& S(MachineState& m) {
  return m.Evaluation.solve;
}

void StoreResults(MachineState& m) {
  const SolveState& s = S(m);
  m.X = StackResult(m, s.x1);
  m.Y = StackResult(m, s.x0);
  m.Z = StackResult(m, s.f1);
  m.Work.SolveActive = false;
}

bool Succeed(MachineState& m) {
  StoreResults(m);
  S(m).RootFound = true;
  return false;
}

bool Fail(MachineState& m) {
  StoreResults(m);
  S(m).RootFound = false;
  ShowError(m, kErrorNoRoot);
  return false;
}

// The parabola landed nowhere new: the best point goes back to x0's place.
bool FailExchanged(MachineState& m) {
  SolveState& s = S(m);
  s.xt = s.x1;
  std::swap(s.x1, s.x0);
  s.f1 = s.f0;
  return Fail(m);
}

bool TakeFirstEstimates(MachineState& m) {
  S(m).x0 = m.X.re;
  S(m).xt = m.Y.re;
  return ContinueWith(m, SolveStep::EvaluateFirst);
}

// An evaluation spans two states: this one starts it at a point, and the Collect state names the
// field for the value and the state that follows.
bool EvaluateFirst(MachineState& m) {
  return StartEvaluation(m, S(m).x0, SolveStep::CollectFirst);
}
bool CollectFirst(MachineState& m) {
  return RunEvaluationStep(m, S(m).f0, SolveStep::EvaluateSecond);
}
bool EvaluateSecond(MachineState& m) {
  return StartEvaluation(m, S(m).xt, SolveStep::CollectSecond);
}
bool CollectSecond(MachineState& m) {
  return RunEvaluationStep(m, S(m).ft, SolveStep::OrderEstimates);
}

// Puts the estimate whose value is nearer zero in x1, where Walk steps from. With 3 at x0 and -5
// at xt, the old x0 moves to x1 and xt to x0; on a tie x1 takes xt.
bool OrderEstimates(MachineState& m) {
  SolveState& s = S(m);
  if (std::fabs(s.f0) < std::fabs(s.ft)) {
    s.x1 = s.x0;
    s.f1 = s.f0;
    s.x0 = s.xt;
    s.f0 = s.ft;
  } else {
    s.x1 = s.xt;
    s.f1 = s.ft;
  }
  s.ExtrapolationMode = false;
  s.ParabolaMode = false;
  return ContinueWith(m, SolveStep::Walk);
}

// Over a flat stretch the search strides away from x0, alternately far out
// and half a step back.
bool Extrapolate(MachineState& m) {
  SolveState& s = S(m);
  double multiplier = kStepLimit;
  if (s.ExtrapolationMode) {
    s.ExtrapolationCount += 1;
    if (s.ExtrapolationCount >= kMaxExtrapolations) return Fail(m);
    multiplier = s.Multiplier == kStepLimit ? kBackStep : kStepLimit;
  } else {
    s.ExtrapolationMode = true;
    s.ParabolaMode = false;
    s.ExtrapolationCount = 1;
  }
  s.Multiplier = multiplier;
  // From x0 = 0 and x1 = 1 the first stride lands on 96.53; the next goes back half of the new gap
  // of 95.53, to 48.765.
  const double next = (s.x1 - s.x0) * multiplier + s.x1;
  s.x0 = s.x1;
  s.f0 = s.f1;
  s.x1 = next;
  return StartEvaluation(m, next, SolveStep::CollectExtrapolation);
}

bool Walk(MachineState& m) {
  SolveState& s = S(m);
  // An exact zero has to be caught before the sign test, because a zero product shows no sign
  // change.
  if (s.f1 == 0 || Converged(s.x1, s.x0)) return Succeed(m);
  if (s.f0 * s.f1 < 0) return ContinueWith(m, SolveStep::StartBracket);
  if (std::fabs(s.f1 - s.f0) > kFlatness * std::fabs(s.f1)) {
    // The secant step from x1: x0 = 3, f0 = 6, x1 = 2 and f1 = 2 give 1 * 2 / (2 - 6) = -0.5, so
    // xt is 1.5.
    double h = (s.x0 - s.x1) * s.f1 / (s.f1 - s.f0);
    const double limit = kStepLimit * std::fabs(s.x0 - s.x1);
    if (std::fabs(h) > limit) h = limit;
    s.xt = s.x1 + h;
    s.ExtrapolationMode = false;
    return StartEvaluation(m, s.xt, SolveStep::CollectTrial);
  }
  return Extrapolate(m);
}

bool CollectTrial(MachineState& m) {
  return RunEvaluationStep(m, S(m).ft, SolveStep::JudgeTrial);
}

bool Parabola(MachineState& m) {
  SolveState& s = S(m);
  if (s.ParabolaMode) {
    s.ParabolaCount += 1;
    // ParabolaMode lasts until JudgeTrial accepts a trial or Extrapolate begins a run; a third
    // parabola without either ends the search.
    if (s.ParabolaCount > kMaxParabolas) return FailExchanged(m);
  } else {
    s.ParabolaMode = true;
    s.ExtrapolationMode = false;
    s.ParabolaCount = 1;
  }
  const double sx = s.xt - s.x0;
  const double z = s.xt - s.x1;
  const double numerator = (s.ft - s.f1) * sx * sx - (s.ft - s.f0) * z * z;
  const double denominator = (s.ft - s.f1) * sx - (s.ft - s.f0) * z;
  // The turning point of the parabola through x0, x1 and xt. For x squared plus 1 at 3, 1 and -2,
  // 120 / -30 gives -2 + 2 = 0. A zero denominator, as for three points in a line, leaves xt.
  const double p = denominator != 0 ? s.xt - (numerator / denominator) * 0.5 : s.xt;
  s.x0 = p;
  return StartEvaluation(m, p, SolveStep::CollectParabola);
}

bool JudgeTrial(MachineState& m) {
  SolveState& s = S(m);
  // A trial is turned down when it lies on f1's side of zero and no nearer to it. A sign change is
  // accepted even with a larger value, since Walk can then bracket the root.
  if (s.f1 * s.ft >= 0 && std::fabs(s.ft) >= std::fabs(s.f1)) return Parabola(m);
  s.x0 = s.x1;
  s.f0 = s.f1;
  s.x1 = s.xt;
  s.f1 = s.ft;
  s.ParabolaMode = false;
  return ContinueWith(m, SolveStep::Walk);
}

bool CollectExtrapolation(MachineState& m) {
  return RunEvaluationStep(m, S(m).f1, SolveStep::Walk);
}

bool StartBracket(MachineState& m) {
  SolveState& s = S(m);
  // With c equal to b, the first Bracket step finds fb and fc of one sign, so it moves c to a and
  // gives d and e their first values.
  s.xt = s.x1;
  s.ft = s.f1;
  s.BrentCount = 0;
  return ContinueWith(m, SolveStep::Bracket);
}

// Brent's step on the bracket a = x0, b = x1, c = xt.
bool Bracket(MachineState& m) {
  SolveState& s = S(m);
  if (s.BrentCount >= kMaxBrentSteps) return Fail(m);
  s.BrentCount += 1;
  double &a = s.x0, &fa = s.f0, &b = s.x1, &fb = s.f1, &c = s.xt, &fc = s.ft;
  // The root must stay between b and c. When the new fb has the sign of fc, a, which is the
  // previous b, lies across zero and takes c's place.
  if (fb * fc > 0) {
    c = a;
    fc = fa;
    s.d = s.e = b - a;
  }
  if (std::fabs(fc) < std::fabs(fb)) {
    a = b;
    fa = fb;
    b = c;
    fb = fc;
    c = a;
    fc = fa;
  }
  const double tol = kRelativeTolerance * std::fabs(b) + kAbsoluteTolerance;
  const double half = (c - b) * 0.5;
  if (fb == 0 || Converged(b, a)) return Succeed(m);
  if (std::fabs(s.e) >= tol && std::fabs(fa) > std::fabs(fb)) {
    const double ratio = fb / fa;
    double p = 0;
    double q = 0;
    // Two distinct points allow only a secant, three an inverse quadratic. For a = c = 0, fa = -2,
    // b = 2 and fb = 1 the secant has p = 1 and q = 1.5, and b moves to 1.333.
    if (a == c) {
      p = ratio * half * 2;
      q = 1 - ratio;
    } else {
      q = fa * (1 / fc);
      const double r = fb * (1 / fc);
      p = ratio * ((q - r) * q * half * 2 - (b - a) * (r - 1));
      q = (q - 1) * (ratio - 1) * (r - 1);
    }
    if (p > 0) q = -q;
    p = std::fabs(p);
    // An interpolated step is taken only if it stays within three quarters of the way to c and is
    // shorter than half of e, an earlier step; otherwise the bracket is halved.
    if (2 * p < std::min(q * half * 3 - std::fabs(q * tol), std::fabs(q * s.e))) {
      s.e = s.d;
      s.d = p / q;
    } else {
      s.d = s.e = half;
    }
  } else {
    s.d = s.e = half;
  }
  a = b;
  fa = fb;
  if (std::fabs(s.d) > tol) {
    b += s.d;
  } else {
    b += half >= 0 ? tol : -tol;
  }
  return ContinueWith(m, SolveStep::EvaluateBracketPoint);
}

bool EvaluateBracketPoint(MachineState& m) {
  return StartEvaluation(m, S(m).x1, SolveStep::CollectBracketPoint);
}
bool CollectBracketPoint(MachineState& m) {
  return RunEvaluationStep(m, S(m).f1, SolveStep::Bracket);
}
bool CollectParabola(MachineState& m) {
  return RunEvaluationStep(m, S(m).f0, SolveStep::JudgeParabola);
}

bool JudgeParabola(MachineState& m) {
  SolveState& s = S(m);
  if (std::fabs(s.x0 - s.x1) > kFlatness) return ContinueWith(m, SolveStep::Walk);
  return FailExchanged(m);
}

constexpr EvaluationStep kSolveSteps[] = {
    TakeFirstEstimates,
    EvaluateFirst,
    CollectFirst,
    EvaluateSecond,
    CollectSecond,
    OrderEstimates,
    Walk,
    CollectTrial,
    JudgeTrial,
    CollectExtrapolation,
    StartBracket,
    Bracket,
    EvaluateBracketPoint,
    CollectBracketPoint,
    CollectParabola,
    JudgeParabola,
};
static_assert(std::size(kSolveSteps) == static_cast<std::size_t>(SolveStep::Count),
              "one step function for each SolveStep, in the enum's order");
static_assert(static_cast<int>(std::size(kSolveSteps)) <= kEvaluationSteps,
              "the state word\'s range holds every step");

// Equal estimates would give the secant nothing to work with.
void SeparateEstimates(MachineState& m) {
  // Two estimates of 5 become 5 and 4.95. Zero needs its own value because the factor would leave
  // it at zero.
  if (m.X.re == m.Y.re) {
    m.Y.re = m.X.re == 0 ? kSecondEstimateFromZero : m.X.re * kSecondEstimateFactor;
  }
  S(m).RootFound = false;
}

void NothingMore(MachineState&) {}

// A SOLVE step goes on with the next step after a root, and skips it when
// there was none; its "ERROR 8" does not stop the program.
void ContinueProgram(MachineState& m) {
  if (S(m).RootFound) return;
  if (ErrorShowing(m)) m.Mode.EntryState = kComputed;
  SkipLine(m);
}

const FunctionMachine kSolveMachine{kSolveSteps, &WorkingState::SolveActive, SeparateEstimates,
                                    NothingMore, ContinueProgram};

}  // namespace

// The absolute part keeps the test reachable near zero, where the relative part vanishes. At p = 1
// the tolerance is 5.6e-11, so values less than 1.12e-10 apart have converged.
bool Converged(double p, double q) {
  return std::fabs((p - q) * 0.5) < kRelativeTolerance * std::fabs(p) + kAbsoluteTolerance;
}

const FunctionMachine& SolveMachine() {
  return kSolveMachine;
}

}  // namespace quillix
