#pragma once

// The variables SOLVE and the integrator keep between the steps of their evaluations of the
// user's function. Only the state: the searches themselves are the program layer's.

namespace quillix {

// The root search's variables between its steps. In the bracketing phase
// x0/f0, x1/f1 and xt/ft are the points a, b and c of the bracket.
struct SolveState {
  double x0 = 0, f0 = 0;
  double x1 = 0, f1 = 0;
  double xt = 0, ft = 0;
  bool ExtrapolationMode = false;
  int ExtrapolationCount = 0;
  double Multiplier = 0;
  bool ParabolaMode = false;
  int ParabolaCount = 0;
  int BrentCount = 0;
  double d = 0, e = 0;
  bool RootFound = false;
};

inline constexpr int kIntegrationLevels = 11;

// The integrator's variables between its steps.
struct IntegrationState {
  int sign = 1;
  double a = 0, b = 0;
  int j = 0;
  double count = 0;
  double del = 0;
  double x = 0;
  double k = 0;
  double sum = 0;
  double esum = 0;
  double f = 0;
  double s = 0;
  double u = 0;
  double h[kIntegrationLevels + 1] = {};
  double S[kIntegrationLevels] = {};
  double U[kIntegrationLevels] = {};
  // The last three estimates; kept from one integration to the next.
  double ring[3] = {};
  int r = 0;
  double E = 0;
};

// What SOLVE and integration share while they evaluate the user's function.
struct EvaluationWork {
  int ReturnLine = 0;    // where each evaluation returns to
  int FunctionLine = 0;  // the function's label
  SolveState solve;
  IntegrationState integration;
};

}  // namespace quillix
