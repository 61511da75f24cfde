/*
 * Checks message texts by slot, then follows errors through the keyboard. A message covers the
 * display but leaves the stack alone; the next key only removes it, and the key after that acts
 * normally. An error also drops a pending prefix.
 */
#include "core/messages.h"

#include "calculator_fixture.h"

namespace quillix::testing {
namespace {

TEST(MessageTable, SlotTexts) {
  // Numbers without a message, -1 and 17 included, give an empty text.
  const struct {
    int slot;
    const char* text;
  } slots[] = {{0, "ERROR 0"},   {1, "ERROR 1"},   {8, "ERROR 8"}, {9, ""},
               {10, "ERROR 10"}, {11, "ERROR 11"}, {12, ""},       {14, "NULL"},
               {15, "PR ERROR"}, {16, "RUNNING"},  {-1, ""},       {17, ""}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.slot);
    EXPECT_EQ(MessageText(s.slot), s.text);
  }
}

TEST_F(CalculatorTest, ErrorLeavesTheStackAndTheNextKeyOnlyClearsIt) {
  Keys("1 ENTER 0 /");
  EXPECT_EQ(Display(), "ERROR 0");
  EXPECT_EQ(M().X.re, 0.0);
  EXPECT_EQ(M().Y.re, 1.0);
  EXPECT_EQ(M().LastX.re, 0.0);
  EXPECT_EQ(M().Mode.EntryState, kMessageShown);
  Keys("5");
  EXPECT_EQ(Display(), "0.0000");
  EXPECT_EQ(M().Mode.EntryState, kComputed);
  Keys("5");
  EXPECT_EQ(Display(), "5");
}

TEST_F(CalculatorTest, KeyedNumberIsInXWhenAnErrorShows) {
  // The typed digits must be settled in X before SQRT fails, so that -2.5 is there once the
  // message goes.
  Keys("2 . 5 CHS SQRT");
  EXPECT_EQ(Display(), "ERROR 0");
  EXPECT_EQ(M().X.re, -2.5);
  EXPECT_EQ(M().LastX.re, 0.0);
  Keys("ENTER");
  EXPECT_EQ(Display(), "-2.5000");
}

TEST_F(CalculatorTest, MessageDropsThePendingPrefix) {
  Keys("7 0 STO TAN RCL COS");  // RI = 70 is beyond the registers
  EXPECT_EQ(Display(), "ERROR 3");
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("STO");  // only removes the message
  EXPECT_EQ(M().Mode.PrefixState, 0);
  Keys("5");
  EXPECT_EQ(Display(), "5");
}

TEST_F(CalculatorTest, ShowMessageWithoutSettleKeepsEntryAndPrefix) {
  Keys("f");
  // With false as the last argument the f stays pending under the message, unlike after an error.
  ShowMessage(M(), kMessageRunning, false);
  EXPECT_EQ(Display(), "RUNNING");
  EXPECT_EQ(M().Mode.PrefixState, 1);
  EXPECT_NE(M().Mode.EntryState, kMessageShown);
}

}  // namespace
}  // namespace quillix::testing
