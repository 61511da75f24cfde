// Messages in words: every message of the display has its meaning, shown
// by the session's message line, the accessible text and batch JSON; an
// algebraic key says once how RPN works.
#include "shell/message_words.h"

#include <gtest/gtest.h>

#include "base/status.h"
#include "core/messages.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix {
namespace {

TEST(MessageWords, EveryMessageHasAMeaningAndOnlyThey) {
  for (int slot = 0; slot < kMessageSlots; ++slot) {
    const bool isMessage = !MessageText(slot).empty();
    EXPECT_EQ(!MessageMeaning(slot).empty(), isMessage) << slot;
  }
  EXPECT_NE(MessageMeaning(kErrorMath).find("division by zero"), std::string_view::npos);
  EXPECT_NE(MessageMeaning(kMessageReset).find("reset"), std::string_view::npos);
}

struct Shown {
  std::string_view keys;
  std::string_view text;
};

TEST(MessageWords, TheSessionSaysWhatTheDisplayShows) {
  const Shown shown[] = {{"0 1/x", "ERROR 0"},
                         {"GTO SQRT", "ERROR 4"},
                         {"15 RCL g ON", "PR ERROR"},
                         {"f COS", "ERROR 3"}};
  for (const Shown& c : shown) {
    BatchSession b;
    b.SessionOf().StartWithoutFile();
    ASSERT_TRUE(b.Keys(c.keys));
    const std::optional<MessageInWords> line = b.SessionOf().MessageLine();
    ASSERT_TRUE(line) << c.keys;
    EXPECT_EQ(line->text, c.text);
    EXPECT_FALSE(line->meaning.empty());
    EXPECT_EQ(b.SessionOf().Accessibility().Current().message, line->Line());
  }
}

TEST(MessageWords, NoLineWhileANumberShows) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  ASSERT_TRUE(b.Keys("0 1/x 5"));  // the 5 removes the message
  EXPECT_FALSE(b.SessionOf().MessageLine());
  EXPECT_EQ(b.SessionOf().Accessibility().Current().message, "");
}

TEST(MessageWords, BatchJsonCarriesTheMessageAndItsMeaning) {
  BatchSession b;
  b.SessionOf().StartWithoutFile();
  ASSERT_TRUE(b.Keys("0 1/x"));
  const std::optional<MessageInWords> line = b.SessionOf().MessageLine();
  ASSERT_TRUE(line);
  const std::string json = MachineJson(b.Machine(), std::nullopt, nullptr, &*line);
  EXPECT_NE(json.find("\"message\": {\"text\": \"ERROR 0\", \"meaning\": \"improper mathematical"),
            std::string::npos)
      << json;
  EXPECT_EQ(MachineJson(b.Machine(), std::nullopt).find("\"message\": {"), std::string::npos);
}

TEST(MessageWords, AnEqualsKeySaysOnceHowRpnWorks) {
  BatchSession b;
  Session& s = b.SessionOf();
  s.StartWithoutFile();
  ASSERT_TRUE(b.Keys("2 ENTER 3 +"));
  s.KeyDown(PcKey{"="}, 1);
  s.KeyUp(1);
  const std::optional<MessageInWords> line = s.MessageLine();
  ASSERT_TRUE(line);
  EXPECT_NE(line->meaning.find("2 ENTER 3 +"), std::string::npos);
  EXPECT_EQ(b.Machine().X.re, 5.0);  // the stack is as it was
  // The next key takes the note away; a second = says nothing more.
  ASSERT_TRUE(b.Keys("1"));
  EXPECT_FALSE(s.MessageLine());
  s.KeyDown(PcKey{"="}, 1);
  s.KeyUp(1);
  EXPECT_FALSE(s.MessageLine());
}

}  // namespace
}  // namespace quillix
