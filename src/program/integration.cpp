/*
 * Integrates the user's function with a midpoint rule that triples its samples at each level, and
 * from the fifth sum on extrapolates the sums to zero width. The work is cut into states that the
 * shared driver calls in turn: one starts an evaluation, the next collects its value, and EndLevel
 * either finishes or opens another level. Sums, position and level are kept in the machine's
 * integration state between calls, so a suspended run can go on where it stopped. Finish writes
 * the four stack registers and clears IntegrateActive.
 */
#include "program/integration.h"

#include <cmath>
#include <iterator>

#include "base/rounding.h"
#include "base/status.h"
#include "core/entry.h"

namespace quillix {
namespace {

// The states of the machine, in the order of kIntegrationStepTable; the state word
// of the mode block holds their numbers.
enum class IntegrationStep {
  OrderLimits,
  StartLevel,
  CollectMidpoint,
  FirstEstimate,
  NextPair,
  CollectFirstOfPair,
  EvaluateSecondOfPair,
  CollectSecondOfPair,
  AddPair,
  EndLevel,
  Count,
};

constexpr double kThird = 0.3333333333333333;
constexpr double kNinth = 0.1111111111111111;
// Level j brings the total to 3^j evaluations, so level 10 ends at 59049.
constexpr int kLastLevel = 10;
constexpr int kExtrapolationPoints = 5;

IntegrationState& I(MachineState& m) {
  return m.Evaluation.integration;
}

bool FixMode(const MachineState& m) {
  return m.Mode.DisplayMode == kModeFix;
}

double PowerOfTen(int n) {
  return std::pow(10.0, n);
}

// One unit in the last digit the display shows of f; FIX shows whole
// decimals, which carry no relative uncertainty.
double Uncertainty(const MachineState& m, double f) {
  if (FixMode(m)) return 0;
  // The logarithm of 0 is not finite, so 0 is given exponent 0. With 4 display digits, 1234 has
  // exponent 3 and yields 0.1.
  const int e = f == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(f))));
  return PowerOfTen(e - m.Mode.DisplayDigits);
}

// The tolerance is absolute in FIX and otherwise relative to p, so the order of the arguments
// matters. With 4 digits and p = 2 it is 0.0001 in FIX and 0.0002 otherwise; p = 0 then needs an
// exact match.
bool Close(const MachineState& m, double p, double q) {
  if (FixMode(m)) return std::fabs(p - q) <= PowerOfTen(-m.Mode.DisplayDigits);
  return std::fabs(p - q) <= std::fabs(p) / PowerOfTen(m.Mode.DisplayDigits);
}

bool Finish(MachineState& m) {
  IntegrationState& s = I(m);
  // In FIX the uncertainty follows from the interval alone: limits 0 and 2 with 4 digits give
  // 0.0001.
  const double width = FixMode(m) ? std::fabs(0.5 * (s.b - s.a) / PowerOfTen(m.Mode.DisplayDigits))
                                  : std::fabs(0.5 * s.E);
  m.X = StackResult(m, s.ring[s.r] * s.sign);
  m.Y = StackResult(m, width);
  // Undoes the ordering of the limits: Z gets the limit that was in X, T the one that was in Y.
  m.Z = StackResult(m, s.sign > 0 ? s.b : s.a);
  m.T = StackResult(m, s.sign > 0 ? s.a : s.b);
  m.Work.IntegrateActive = false;
  return false;
}

bool OrderLimits(MachineState& m) {
  IntegrationState& s = I(m);
  if (m.Y.re < m.X.re) {
    s.sign = 1;
    s.a = m.Y.re;
    s.b = m.X.re;
  } else {
    // Equal limits come here too. The negative sign turns the result round, because the samples
    // run from the smaller limit to the larger.
    s.sign = -1;
    s.a = m.X.re;
    s.b = m.Y.re;
  }
  s.h[0] = 1;
  s.j = 0;
  return ContinueWith(m, IntegrationStep::StartLevel);
}

bool StartLevel(MachineState& m) {
  IntegrationState& s = I(m);
  // After the last level the latest estimate becomes the result, even if the estimates have not
  // settled.
  if (s.j > kLastLevel) return Finish(m);
  if (s.j == 0) return StartEvaluation(m, (s.b + s.a) * 0.5, IntegrationStep::CollectMidpoint);
  // Each third-width cell gets one sample at its centre, except those sampled before. From 0 to 9,
  // level 0 takes 4.5, level 1 takes 1.5 and 7.5, and level 2 takes 0.5, 2.5, 3.5, 5.5, 6.5 and
  // 8.5.
  s.count = s.j == 1 ? 1 : std::pow(3.0, s.j - 1);
  s.del = (s.b - s.a) / (s.count * 3);
  s.x = s.del * 0.5 + s.a;
  s.k = 0;
  s.esum = 0;
  s.sum = 0;
  return ContinueWith(m, IntegrationStep::NextPair);
}

bool CollectMidpoint(MachineState& m) {
  // The driver comes back to this state for each step of the function; only its return stores the
  // value and moves on.
  return RunEvaluationStep(m, I(m).f, IntegrationStep::FirstEstimate);
}

bool FirstEstimate(MachineState& m) {
  IntegrationState& s = I(m);
  s.s = (s.b - s.a) * s.f;
  s.u = Uncertainty(m, s.f) * std::fabs(s.b - s.a);
  return ContinueWith(m, IntegrationStep::EndLevel);
}

bool NextPair(MachineState& m) {
  IntegrationState& s = I(m);
  if (s.k < s.count) return StartEvaluation(m, s.x, IntegrationStep::CollectFirstOfPair);
  // The old sum supplies a third of the samples and the new pairs the rest. For a constant 1 from
  // 0 to 9, level 1 gives (9 * 2 + 9) / 3 = 9.
  s.s = ((1 / s.count) * (s.b - s.a) * s.sum + s.s) * kThird;
  s.u = ((1 / s.count) * (s.b - s.a) * s.esum + s.u) * kThird;
  return ContinueWith(m, IntegrationStep::EndLevel);
}

bool CollectFirstOfPair(MachineState& m) {
  return RunEvaluationStep(m, I(m).f, IntegrationStep::EvaluateSecondOfPair);
}

bool EvaluateSecondOfPair(MachineState& m) {
  IntegrationState& s = I(m);
  s.sum = s.f + s.sum;
  // Two widths on, past the centre an earlier level has already sampled.
  s.x = s.del * 2 + s.x;
  s.esum = Uncertainty(m, s.f) + s.esum;
  return StartEvaluation(m, s.x, IntegrationStep::CollectSecondOfPair);
}

bool CollectSecondOfPair(MachineState& m) {
  return RunEvaluationStep(m, I(m).f, IntegrationStep::AddPair);
}

bool AddPair(MachineState& m) {
  IntegrationState& s = I(m);
  s.sum = s.f + s.sum;
  s.x = s.del + s.x;
  s.esum = Uncertainty(m, s.f) + s.esum;
  s.k = s.k + 1;
  return ContinueWith(m, IntegrationStep::NextPair);
}

bool EndLevel(MachineState& m) {
  IntegrationState& s = I(m);
  s.S[s.j] = s.s;
  s.U[s.j] = s.u;
  // The ring keeps the last three estimates, and the oldest is overwritten. Levels 0 to 3 store
  // plain sums, since extrapolation needs five.
  s.r = (s.r + 1) % 3;
  if (s.j < kExtrapolationPoints - 1) {
    s.ring[s.r] = s.s;
  } else {
    const int first = s.j - (kExtrapolationPoints - 1);
    s.ring[s.r] = ExtrapolateToZero(&s.h[first], &s.S[first]);
    s.E = ExtrapolateToZero(&s.h[first], &s.U[first]);
    const double newest = s.ring[s.r];
    const double middle = s.ring[(s.r + 2) % 3];
    const double oldest = s.ring[(s.r + 1) % 3];
    // Two neighbouring pairs must agree, so one chance match does not end the integration.
    if (Close(m, newest, middle) && Close(m, middle, oldest)) return Finish(m);
  }
  // The error of the midpoint rule goes with the square of the width, and a third of the width
  // makes that a ninth.
  s.h[s.j + 1] = s.h[s.j] * kNinth;
  s.j += 1;
  return ContinueWith(m, IntegrationStep::StartLevel);
}

constexpr EvaluationStep kIntegrationStepTable[] = {
    OrderLimits,        StartLevel,           CollectMidpoint,     FirstEstimate, NextPair,
    CollectFirstOfPair, EvaluateSecondOfPair, CollectSecondOfPair, AddPair,       EndLevel,
};
static_assert(std::size(kIntegrationStepTable) == static_cast<std::size_t>(IntegrationStep::Count),
              "one step function for each IntegrationStep, in the enum's order");
static_assert(static_cast<int>(std::size(kIntegrationStepTable)) <= kEvaluationSteps,
              "the state word\'s range holds every step");

void EnableLift(MachineState& m) {
  FinishOperation(m, kLiftEnable, 1);
}

// LAST X keeps the latest estimate, also when the integration was stopped.
void KeepEstimate(MachineState& m) {
  const IntegrationState& s = I(m);
  m.LastX.re = StackResult(m, s.ring[s.r] * s.sign).re;
}

void NothingMore(MachineState&) {}

// The estimate goes to LAST X only after a worker run; inside a running program nothing is added.
const FunctionMachine kIntegrationMachine{kIntegrationStepTable, &WorkingState::IntegrateActive,
                                          EnableLift, KeepEstimate, NothingMore};

}  // namespace

// Value at 0 of the polynomial through the five points (h, v), built up by Neville's scheme. The
// abscissas must differ, or the division below is by zero. For v = 2 + h the first correction is
// -h[4], which turns 2 + h[4] into 2, and the later ones vanish.
double ExtrapolateToZero(const double h[5], const double v[5]) {
  double c[kExtrapolationPoints];
  double d[kExtrapolationPoints];
  for (int i = 0; i < kExtrapolationPoints; ++i) c[i] = d[i] = v[i];
  // The last abscissa is the one nearest 0: start there and add the d
  // correction of each column.
  double y = v[kExtrapolationPoints - 1];
  for (int column = 1; column < kExtrapolationPoints; ++column) {
    // Ascending order lets the columns share the arrays: c[i + 1] is read before the next pass
    // overwrites it.
    for (int i = 0; i < kExtrapolationPoints - column; ++i) {
      const double w = (c[i + 1] - d[i]) / (h[i] - h[i + column]);
      d[i] = h[i + column] * w;
      c[i] = h[i] * w;
    }
    y += d[kExtrapolationPoints - 1 - column];
  }
  return y;
}

const FunctionMachine& IntegrationMachine() {
  return kIntegrationMachine;
}

}  // namespace quillix
