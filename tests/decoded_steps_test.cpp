// Programs run from their decoded steps against the same programs run by
// replaying their keys: random programs with branches, subroutines, loops,
// flags, SOLVE and integrals, stopped after every few steps (in the middle of
// number literals too), single-stepped, resumed and run to the end. After
// every stop the two machines must agree in every field a later key or the
// state file could see.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/state_codec.h"
#include "core/step_code.h"
#include "keys/program_listing.h"
#include "shell/batch/batch_mode.h"

namespace quillix::testing {
namespace {

constexpr KeyCellId kPauseCell{9, 2};  // R/S, with f: PSE

std::string Exact(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%a ", v);
  return buffer;
}

// Everything of the machine that a stop leaves for what comes after it.
std::string Snapshot(const MachineState& m) {
  std::ostringstream out;
  for (const std::uint8_t byte : EncodeState(m)) out << static_cast<int>(byte) << ',';
  const DisplayState& d = m.Display;
  out << "\ndisplay " << d.Text << '|' << d.ExponentText << '|' << d.EntryText << '|'
      << d.MantissaNegative << d.ExponentNegative;
  const WorkingState& w = m.Work;
  out << "\nwork " << w.StackLift << ' ' << w.ClearImagOnEntry << ' ' << w.StartNewNumber << ' '
      << w.DigitCount << ' ' << w.DecimalCount << ' ' << w.ExponentEntry << ' ' << w.DotFlag << ' '
      << w.CurrentCell.column << ',' << w.CurrentCell.row << ' ' << w.JumpTarget << ' '
      << w.PausePending << w.SingleStepShown << w.StepFromTop << w.SolveActive.load()
      << w.IntegrateActive.load() << w.ProgramRunning.load() << ' ' << Exact(w.RandomRecall.re);
  const EvaluationWork& e = m.Evaluation;
  const SolveState& s = e.solve;
  out << "\nsolve " << e.ReturnLine << ' ' << e.FunctionLine << ' ' << Exact(s.x0) << Exact(s.f0)
      << Exact(s.x1) << Exact(s.f1) << Exact(s.xt) << Exact(s.ft) << s.ExtrapolationMode
      << s.ExtrapolationCount << Exact(s.Multiplier) << s.ParabolaMode << s.ParabolaCount << ' '
      << s.BrentCount << ' ' << Exact(s.d) << Exact(s.e) << s.RootFound;
  const IntegrationState& i = e.integration;
  out << "\nintegral " << i.sign << ' ' << i.j << ' ' << Exact(i.a) << Exact(i.b) << Exact(i.k)
      << Exact(i.sum) << Exact(i.s) << Exact(i.f) << i.r << Exact(i.ring[i.r]);
  return out.str();
}

// Program fragments in key names, keyed in program mode.
class ProgramMaker {
 public:
  explicit ProgramMaker(std::mt19937& random) : random_(random) {}

  // Every label once, somewhere, between random fragments: most branches
  // find their label and the runs go on.
  std::string Program() {
    std::vector<std::string> parts;
    for (int i = Pick(6, 28); i > 0; --i) parts.push_back(Fragment());
    for (const char* name : kLabelNames) {
      parts.insert(parts.begin() + Pick(0, static_cast<int>(parts.size())),
                   std::string("f SST ") + name);
    }
    std::string text;
    for (const std::string& part : parts) text += part + ' ';
    return text;
  }

  // Control numbers, a flag and two values to start from.
  std::string Setup() {
    std::string text;
    for (int r = 0; r <= 3; ++r)
      text += std::to_string(Pick(0, 6)) + ".00" + Digit() + "0" + Digit() + " STO " +
              std::to_string(r) + ' ';
    return text + (Pick(0, 1) ? "g 4 1 " : "g 5 1 ") + Literal() + " ENTER " + Literal();
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string Digit() { return std::to_string(Pick(0, 9)); }
  std::string Register() { return std::to_string(Pick(0, 3)); }

  // A label name: a digit, a dotted digit or a letter key; one name is
  // never a label, for the branches that fail.
  static constexpr const char* kLabelNames[] = {"1", "2", ". 1", "SQRT", "EXP"};
  std::string LabelName() {
    const int i = Pick(0, static_cast<int>(std::size(kLabelNames)) * 4);
    return i < static_cast<int>(std::size(kLabelNames)) * 4 ? kLabelNames[i / 4] : "3";
  }

  // A number keyed digit by digit, sometimes with a point, an exponent or a
  // sign, so that a stop can fall anywhere inside it.
  std::string Literal() {
    std::string text;
    const int digits = Pick(1, 12);
    const int point = Pick(-1, digits);
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += ". ";
      text += Digit() + ' ';
    }
    if (Pick(0, 4) == 0) text += "EEX " + Digit() + ' ';
    if (Pick(0, 4) == 0) text += "CHS ";
    return text;
  }

  std::string Fragment() {
    static const char* const kPlain[] = {
        "+",   "-",   "*",     "/",      "ENTER", "CHS",   "X<>Y",    "RDN",   "SQRT",
        "SIN", "1/X", "EXP",   "g SQRT", "g *",   "g /",   "STO . 1", "g GSB", "R/S",
        "g 8", "g 7", "f 7 2", "f 8 4",  "g 4 2", "g 5 2", "g 6 2",   "g 6 1"};
    switch (Pick(0, 13)) {
      case 0:
        return Literal();
      case 1:
        return Literal() + "ENTER";  // the next number overwrites X
      case 2:
        return "f SST " + LabelName();
      case 3:
        return "GTO " + LabelName();
      case 4:
        return "GSB " + LabelName();
      case 5:
        return "g - " + Digit();  // TEST n
      case 6:
        return (Pick(0, 1) ? "f 6 " : "f 5 ") + Register();  // ISG, DSE
      case 7:
        return (Pick(0, 1) ? "STO " : "RCL ") + Register();
      case 8:
        return (Pick(0, 1) ? "STO + " : "RCL * ") + Register();
      case 9:
        return (Pick(0, 1) ? "f / " : "f * ") + LabelName();  // SOLVE, integral
      default:
        return kPlain[Pick(0, std::size(kPlain) - 1)];
    }
  }

  std::mt19937& random_;
};

// Two calculators given the same keys, one running decoded steps and the
// other replaying them.
class DecodedStepsTest : public ::testing::Test {
 protected:
  BatchSession decoded;
  BatchSession replayed;

  void SetUp() override { replayed.Machine().Work.ReplayKeys = true; }

  void Keys(const std::string& keys) {
    ASSERT_TRUE(decoded.Keys(keys)) << keys;
    ASSERT_TRUE(replayed.Keys(keys)) << keys;
  }

  void SetBudget(std::int64_t steps) {
    decoded.Machine().Work.StepBudget = steps;
    replayed.Machine().Work.StepBudget = steps;
  }

  // Adds recordable steps no fragment makes, in the same places of both. No
  // PSE: each pause starts a new run with a new step budget, so a loop with
  // one in it would never end.
  void AddRandomSteps(std::mt19937& random) {
    std::vector<std::int32_t> codes;
    for (const std::int32_t code : RecordableStepCodes()) {
      const DecodedStep s = DecodeStep(code);
      if (!(s.prefix == kPrefixF && KeyCellId{s.column, s.row} == kPauseCell)) {
        codes.push_back(code);
      }
    }
    std::vector<std::int32_t> steps = decoded.Machine().Program.steps;
    for (int i = std::uniform_int_distribution<int>(0, 3)(random); i > 0; --i) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, steps.size())(random);
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at),
                   codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(random)]);
    }
    for (BatchSession* s : {&decoded, &replayed}) {
      ClearProgramMemory(s->Machine());
      for (const std::int32_t code : steps) AppendStep(s->Machine(), code);
    }
  }

  // An error a run left showing takes the next key's release (the two
  // machines agree on it): a key whose release only removes it.
  void DismissMessage() {
    if (decoded.Machine().Mode.EntryState != kMessageShown) return;
    Keys("ENTER");
  }

  // Reports only the lines of the snapshots that differ.
  bool Agree(const std::string& when) {
    std::istringstream a(Snapshot(decoded.Machine()));
    std::istringstream b(Snapshot(replayed.Machine()));
    bool same = true;
    for (std::string lineA, lineB; std::getline(a, lineA) && std::getline(b, lineB);) {
      if (lineA == lineB) continue;
      std::size_t at = 0;
      while (at < lineA.size() && at < lineB.size() && lineA[at] == lineB[at]) ++at;
      const std::size_t from = at < 40 ? 0 : at - 40;
      ADD_FAILURE() << when << ": decoded \"" << lineA.substr(from, 120) << "\"\n replayed \""
                    << lineB.substr(from, 120) << "\" (from character " << from << ")";
      same = false;
    }
    return same;
  }
};

TEST_F(DecodedStepsTest, RandomProgramsStoppedEverywhereAgreeWithTheirKeys) {
  std::mt19937 random(35);
  ProgramMaker maker(random);
  std::uniform_int_distribution<int> stopAfter(1, 6);
  std::uniform_int_distribution<int> action(0, 9);
  for (int program = 0; program < 150; ++program) {
    const std::string text = maker.Program();
    const std::string setup = maker.Setup();
    SCOPED_TRACE("program " + std::to_string(program) + ": " + text + " / setup " + setup);
    for (BatchSession* s : {&decoded, &replayed}) ClearProgramMemory(s->Machine());
    Keys("g R/S " + text + " g R/S");
    if (program % 3 == 0) AddRandomSteps(random);
    Keys(setup + " GTO CHS 0 0 0");
    if (!Agree("after keying")) return;
    // Short runs, each stopped as a tap would after a few steps, and single
    // steps in between.
    for (int round = 0; round < 40; ++round) {
      const int a = action(random);
      SetBudget(stopAfter(random));
      Keys(a == 0 ? "SST" : a == 1 ? "GSB SQRT" : "R/S");
      if (!Agree("round " + std::to_string(round))) return;
    }
    // A run from the top with room to end by itself.
    SetBudget(3000);
    Keys("GTO CHS 0 0 0 R/S");
    if (!Agree("the long run")) return;
  }
}

// Each decoded action where its keys depend most on what came before: a
// number being keyed (mantissa or exponent), a lift disabled by ENTER, a
// dot, a missing label, a full return stack. Every program is stopped
// after each of its steps in turn, and run to its end.
TEST_F(DecodedStepsTest, EachActionAgreesWhereItsKeysLookAtTheMachine) {
  const char* const kPrograms[] = {
      "1 ENTER f SST 1 2 +",
      "1 EEX 2 f SST 1 3 +",
      "1 . 5 GTO 1 f SST 2 7 f SST 1 4",
      "1 EEX CHS 3 GTO . 1 9 f SST . 1 5 ENTER",
      "GTO . 1 f SST 1 2 f SST . 1 5 STO . 1 RCL . 1",
      "f SST 1 1 STO + 1 GSB 1",
      "1 GSB 3 2",
      "1 ENTER GSB 2 3 + R/S f SST 2 4 g GSB",
      "2 GTO SQRT f SST EXP 1 + f SST SQRT 2 ENTER GSB EXP 3",
      "1 2 3 4 5 6 7 8 9 0 1 2 ENTER",
      ". 2 5 ENTER 0 1 2 3 4 5 6 7 8 9 1 2 . 3 EEX 4 ENTER 7 . . 5 CHS +",
      "g 8 f SST 1 . 5 SIN f 5 1 GTO 1 7",
      "f SST SQRT 1 0 - g GSB f SST 1 3 ENTER 2 f / SQRT 4",
      "f SST 1 GTO 1",
      "GSB 1 f SST 1 GSB . 1 f SST . 1 GSB SQRT f SST SQRT 1 g GSB",
      // The register steps bound to one register and one operation, each
      // after a number being keyed, with an exponent, and after ENTER.
      "4 STO 2 RCL 2 STO - 2 5 STO * 2 ENTER STO / 2 RCL + 2 RCL - 2 RCL * 2 RCL / 2",
      "2 . 5 STO . 2 RCL . 2 STO + . 2 RCL * . 2 1 EEX 2 STO + 1 RCL 1 1 EEX 3 RCL - 1",
      "0 STO / 1 RCL 1",       // R / 0: the error stops the run, R1 kept
      "0 STO 2 5 RCL / 2",     // X / 0
      "RCL CHS SQRT STO + 1",  // a matrix descriptor in X
      "RCL CHS SQRT STO 3 RCL 3 RCL 3 RCL + 3",
      "8 f 4 1 f 4 . 2 RCL 1",  // x>< n
      "f 6 1 1 f 5 1 2 f 6 . 1 3 f 5 . 1 4 f 6 2 5",
      "g - 0 1 g - 1 2 g - 2 3 g - 3 4 g - 4 5 g - 5 6 g - 6 7 g - 7 8 g - 8 9 g - 9 1",
      "CHS g - 1 1 g - 2 2 g - 3 3 g - 4 4 g - 7 5 g - 8 6 g - 9 7",
      "g / 1 g * 2 X<>Y g / 3 g * 4 1 EEX 2 g - 3 5 g / 6",
      "g 4 8 g * 1 g - 0 2 g - 5 3 g - 6 4 g 5 8",
      "RCL CHS SQRT g - 0 1 g - 5 2 g * 3",
      "GSB 1 2 R/S f SST 1 3 g GSB",
      "GTO 1 f SST 1 4 . 5",  // a number on the last lines: the pointer wraps
      // + - x / bound to their operation: after a number being keyed, an
      // exponent, ENTER, in complex mode, on a descriptor, dividing by 0.
      "3 + 4 - 5 * 6 / ENTER + 1 EEX 2 - 2 EEX CHS 3 * ENTER / 0 /",
      "g 4 8 1 + 2 * 3 - 4 / g 5 8 5 +",
      "RCL CHS SQRT 1 + RCL CHS SQRT * 2 ENTER RCL CHS SQRT /",
      // A product that overflows sets flag 9 (cleared first: it stays set).
      "g 5 9 9 EEX 9 9 ENTER * g 5 9 ENTER * 1 EEX CHS 9 9 ENTER *",
  };
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    for (BatchSession* s : {&decoded, &replayed}) ClearProgramMemory(s->Machine());
    DismissMessage();
    Keys(std::string("g R/S ") + program + " g R/S");
    for (int steps = 1; steps <= 30; ++steps) {
      DismissMessage();
      Keys("GTO CHS 0 0 0 7 . 0 0 3 STO 1 1 ENTER 0");
      SetBudget(steps);
      Keys("R/S");
      if (!Agree("stopped after " + std::to_string(steps))) return;
    }
    // Room to end by itself, or to go round a loop (f SST 1 GTO 1) a while.
    SetBudget(3000);
    DismissMessage();
    Keys("GTO CHS 0 0 0 R/S");
    if (!Agree("run to the end")) return;
  }
}

// A stop in the middle of a number keyed by a program leaves the number as
// keyed so far, and R/S goes on from the next digit.
TEST_F(DecodedStepsTest, AStopInsideALiteralLeavesItsDigitsSoFar) {
  Keys("g R/S f SST SQRT 1 2 . 5 EEX 3 ENTER g R/S");
  for (int steps = 1; steps <= 7; ++steps) {
    SCOPED_TRACE(steps);
    Keys("GTO CHS 0 0 0 g <-");
    SetBudget(steps);
    Keys("R/S");
    if (!Agree("stopped")) return;
    SetBudget(-1);
    Keys("R/S");
    if (!Agree("resumed")) return;
  }
  EXPECT_EQ(decoded.Machine().Y.re, 12500.0);
}

}  // namespace
}  // namespace quillix::testing
