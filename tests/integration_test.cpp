// Integration runs its integrand on the worker thread; these tests also run
// under ThreadSanitizer.
#include "program/integration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

class IntegrationTest : public CalculatorTest {
 protected:
  // Records `steps` as the integrand at label A and leaves program mode.
  void Integrand(std::string_view steps) {
    session = std::make_unique<BatchSession>();
    Keys("g R/S f SST SQRT");
    Keys(steps);
    Keys("g GSB g R/S GTO CHS 0 0 0");
  }
};

TEST_F(IntegrationTest, TheIntegralOfOne) {
  struct Case {
    const char* limits;
    double x, z, t;
  };
  const Case cases[] = {{"0 ENTER 1", 1, 1, 0}, {"1 ENTER 0", -1, 0, 1}, {"2 ENTER 2", 0, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits);
    Integrand("1");
    Keys(c.limits);
    Keys("f * SQRT");
    EXPECT_EQ(M().X.re, c.x);
    EXPECT_EQ(M().Z.re, c.z);
    EXPECT_EQ(M().T.re, c.t);
    EXPECT_EQ(M().LastX.re, c.x);
  }
}

TEST_F(IntegrationTest, TheUncertaintyFollowsTheDisplayFormat) {
  Integrand("1");
  Keys("f 7 2 0 ENTER 3 f * SQRT");
  EXPECT_DOUBLE_EQ(M().Y.re, 0.005 * 3);
  // SCI 2: one unit in the third digit of f = 1 is 0.01, integrated over 3.
  Integrand("1");
  Keys("f 8 2 0 ENTER 3 f * SQRT");
  EXPECT_NEAR(M().Y.re, 0.5 * 0.01 * 3, 1e-12);
}

TEST_F(IntegrationTest, TheEndpointsAreNeverEvaluated) {
  Integrand("SQRT 1/X");
  Keys("0 ENTER 1 f * SQRT");
  EXPECT_NE(Display(), "ERROR 0");
  EXPECT_NEAR(M().X.re, 2.0, 0.01);
}

TEST_F(IntegrationTest, AnIntegrandThatNeverSettlesStopsAfterTheLastLevel) {
  Integrand("f ENTER");  // RAN#
  Keys("0 ENTER 1 f * SQRT");
  EXPECT_EQ(M().Evaluation.integration.j, 11);  // levels 0-10: 59049 points
  EXPECT_NEAR(M().X.re, 0.5, 0.01);
  EXPECT_FALSE(M().Work.IntegrateActive);
}

TEST_F(IntegrationTest, IntegrationInsideTheIntegrandIsError7) {
  Integrand("f * SQRT");
  Keys("0 ENTER 1 f * SQRT");
  EXPECT_EQ(Display(), "ERROR 7");
}

TEST_F(IntegrationTest, AnIntegralInsideASolvedFunctionKeepsTheSearchApart) {
  // f(x) = the integral of 1 from 0 to x, minus 2: the root is 2.
  session = std::make_unique<BatchSession>();
  Keys("g R/S f SST SQRT 1 g GSB f SST EXP 0 x<>y f * SQRT 2 - g GSB g R/S");
  Keys("GTO CHS 0 0 0 1 ENTER 3 f / EXP");
  EXPECT_EQ(M().X.re, 2.0);
  EXPECT_FALSE(M().Work.SolveActive);
}

TEST(Extrapolation, IsExactForPolynomialsOfDegreeFour) {
  const double h[5] = {1, 1.0 / 9, 1.0 / 81, 1.0 / 729, 1.0 / 6561};
  double v[5];
  for (int i = 0; i < 5; ++i) v[i] = 3 + 2 * h[i] - h[i] * h[i] + 5 * std::pow(h[i], 4);
  EXPECT_NEAR(ExtrapolateToZero(h, v), 3.0, 1e-12);
}

}  // namespace
}  // namespace quillix::testing
