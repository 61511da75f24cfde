// The desktop's paste reads a text whole with the display's decimal mark or
// refuses it, the stack left as it was; copy writes the mark shown, so that
// copy then paste gives the same number.
#include "shell/number_paste.h"

#include <gtest/gtest.h>

#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix {
namespace {

struct ReadCase {
  std::string_view text;
  char mark;
  std::optional<std::string> number;
};

TEST(NumberPaste, ReadsTheWholeTextOrNothing) {
  const ReadCase cases[] = {
      {"1,234.5", '.', "1234.5"},
      {"1234,5", ',', "1234.5"},
      {"1.234,5", ',', "1234.5"},
      {"1 234 567.25", '.', "1234567.25"},
      {"1\u2009234.5", '.', "1234.5"},  // a thin space
      {"  -12.5e-3\n", '.', "-12.5E-3"},
      {"\u22122.5", '.', "-2.5"},  // the minus sign
      {"+.5", '.', "0.5"},
      {"7.", '.', "7"},
      {"1.234567890E+12", '.', "1.234567890E12"},
      {"1234,5", '.', std::nullopt},  // a comma that parts no group of three
      {"1,5", '.', std::nullopt},
      {"1234.5", ',', std::nullopt},  // the point is the grouping mark now
      {"1,234,56", '.', std::nullopt},
      {"12,34.5", '.', std::nullopt},
      {"1,234 567", '.', std::nullopt},  // two grouping marks
      {"abc", '.', std::nullopt},
      {"12abc", '.', std::nullopt},
      {"1e", '.', std::nullopt},
      {".", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"1 2", '.', std::nullopt},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ReadPastedNumber(c.text, c.mark), c.number) << c.text << " " << c.mark;
  }
}

class PasteTest : public ::testing::Test {
 protected:
  PasteTest() { s.StartWithoutFile(); }
  void Keys(std::string_view keys) { ASSERT_TRUE(b.Keys(keys)) << keys; }
  void CtrlV(const std::string& text) {
    b.Platform().SetClipboardText(text);
    s.KeyDown(PcKey{"v", true}, 1);
    s.KeyUp(1);
  }
  BatchSession b;
  Session& s = b.SessionOf();
};

TEST_F(PasteTest, AGroupedNumberComesInWhole) {
  CtrlV("1,234.5");
  Keys("ENTER");
  EXPECT_EQ(b.Machine().X.re, 1234.5);
}

TEST_F(PasteTest, WithTheDecimalCommaTheCommaIsTheDecimalMark) {
  Keys("15 RCL g .");
  CtrlV("1234,5");
  Keys("ENTER");
  EXPECT_EQ(b.Machine().X.re, 1234.5);
  EXPECT_EQ(DisplayLine(b.Machine()), "1.234,5000");
}

TEST_F(PasteTest, TextThatIsNoNumberChangesNothingAndSaysSo) {
  Keys("2 ENTER 3");
  const std::string before = MachineJson(b.Machine(), std::nullopt);
  CtrlV("abc");
  EXPECT_EQ(MachineJson(b.Machine(), std::nullopt), before);
  const std::optional<MessageInWords> line = s.MessageLine();
  ASSERT_TRUE(line);
  EXPECT_NE(line->meaning.find("\"abc\""), std::string::npos);
  // And the 3 being keyed goes on.
  Keys("4 +");
  EXPECT_EQ(b.Machine().X.re, 36.0);
}

TEST_F(PasteTest, CopyThenPasteGivesTheSameNumberWhateverTheMark) {
  for (const bool comma : {false, true}) {
    BatchSession fresh;
    fresh.SessionOf().StartWithoutFile();
    if (comma) {
      ASSERT_TRUE(fresh.Keys("15 RCL g . <-"));
    }
    ASSERT_TRUE(fresh.Keys("1234.5 ENTER 3 / COPY"));
    const double copied = fresh.Machine().X.re;
    const std::optional<std::string> text = fresh.Platform().ClipboardText();
    ASSERT_TRUE(text);
    // 411.5 written with the mark the display shows, and no other.
    EXPECT_EQ(*text, comma ? "411,5" : "411.5");
    ASSERT_TRUE(fresh.Keys("PASTE ENTER"));
    EXPECT_EQ(fresh.Machine().X.re, copied) << *text;
  }
}

TEST_F(PasteTest, TheKeystrokePasteKeepsItsOwnReading) {
  // RCL g <- reads the start of the text, as the keystroke always has.
  b.Platform().SetClipboardText("1,5");
  Keys("RCL g <- ENTER");
  EXPECT_EQ(b.Machine().X.re, 1.0);
}

}  // namespace
}  // namespace quillix
