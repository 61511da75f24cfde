// The user guide's worked examples are keyed on the calculator: the guide can
// never promise a display the calculator does not show.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guide_page.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix::testing {
namespace {

// Replays the guide's worked examples on the calculator and compares the display after each key
// sequence with the one the page states. Guide() parses quillix.html on first use and the Guide
// tests all read that one constant page. Mismatches does the keying and returns its findings as
// text in place of failing, which lets a GuideChecker test feed it a deliberately wrong example.
// The remaining tests check the page itself: its markup, links and pictures, the examples in each
// chapter, and that a reader can see the displays being checked.
const GuidePage& Guide() {
  static const GuidePage page = ParseGuidePage(ReadDocsFile("quillix.html"));
  return page;
}

std::string Where(const GuideExample& example, const GuideCheck& check) {
  return "example " + (example.id.empty() ? std::string("(no id)") : example.id) + ", line " +
         std::to_string(check.line) + ", keys \"" + check.keys + "\"";
}

// Keys every check of the example on one fresh calculator and returns what
// went wrong, one line per failed check.
std::vector<std::string> Mismatches(const GuideExample& example) {
  std::vector<std::string> out;
  // One session serves the whole example, so the stack and modes left by one check are the
  // starting point of the next.
  BatchSession session;
  // Checked once the keys have run: the tape's last entry and the message
  // line beside the face.
  std::optional<std::string> tapeLast;
  std::optional<std::string> message;
  // Options come before the keys so that a clipboard text is already there when a check pastes it.
  // An unknown name counts as a mismatch, so a misspelt option fails the test instead of being
  // passed over.
  for (const auto& [name, value] : example.options) {
    if (name == "clipboard") {
      session.Platform().SetClipboardText(value);
    } else if (name == "tape-last") {
      tapeLast = value;
    } else if (name == "message") {
      message = value;
    } else {
      out.push_back("example " + example.id + ": unknown option data-" + name);
    }
  }
  for (const GuideCheck& check : example.checks) {
    // There is no display worth comparing after a refused sequence; the later checks still run, on
    // whatever state the session is in.
    if (!session.Keys(check.keys)) {
      out.push_back(Where(example, check) + ": not a valid key sequence");
      continue;
    }
    const std::string shown = DisplayLine(session.Machine());
    if (shown != check.display) {
      out.push_back(Where(example, check) + ": the guide says \"" + check.display +
                    "\", the calculator shows \"" + shown + "\"");
    }
  }
  const std::vector<TapeEntry> tape = session.SessionOf().TapeEntries();
  // The tape line is collapsed to single blanks but the option is compared as it was read, so the
  // option must hold single blanks too.
  const std::string last = tape.empty() ? "" : CollapseBlanks(TapeLine(tape.back()));
  if (tapeLast && *tapeLast != last) {
    out.push_back("example " + example.id + ": the guide's last tape entry is \"" + *tapeLast +
                  "\", the calculator's \"" + last + "\"");
  }
  const std::optional<MessageInWords> line = session.SessionOf().MessageLine();
  if (message && *message != (line ? line->text : "")) {
    out.push_back("example " + example.id + ": the guide's message is \"" + *message +
                  "\", the calculator's \"" + (line ? line->text : "") + "\"");
  }
  return out;
}

// The three checks share one stack: 2 ENTER 3 + gives 5, 4 * gives 20 where 21 is stated, and 1 +
// then gives 21 as stated. So Mismatches reports only the second; the third has the right number,
// but its visible text lacks it, which Mismatches does not look at.
TEST(GuideChecker, ReportsAWrongExpectationAndAHiddenOne) {
  const GuidePage page = ParseGuidePage(
      "<section id=\"s\"><section id=\"t\"><div class=\"example\" id=\"sum\">"
      "<p data-keys=\"2 ENTER 3 +\" data-display=\"5.0000\">shows 5.0000</p>"
      "<p data-keys=\"4 *\" data-display=\"21.0000\">shows 21.0000</p>"
      "<p data-keys=\"1 +\" data-display=\"21.0000\">shows something</p>"
      "</div></section></section>");
  ASSERT_TRUE(page.problems.empty());
  ASSERT_EQ(page.examples.size(), 1u);
  EXPECT_EQ(page.examples[0].sections, (std::vector<std::string>{"s", "t"}));
  EXPECT_EQ(page.chapterIds, std::vector<std::string>{"s"});
  const std::vector<std::string> wrong = Mismatches(page.examples[0]);
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_NE(wrong[0].find("the calculator shows \"20.0000\""), std::string::npos) << wrong[0];
  EXPECT_EQ(page.examples[0].checks[2].visibleText, "shows something");
}

TEST(GuideChecker, ReportsMarkupItCannotFollow) {
  const struct {
    const char* html;
    const char* problem;
  } cases[] = {
      {"<p><b>bold</p>", "</p> closes <b>"},
      {"<p data-keys=\"1\" data-display=\"1\">1</p>", "keystrokes outside an example"},
      {"<div class=\"example\"><p data-keys=\"1\">1</p></div>", "without data-display"},
      {"<div class=\"example\"><div class=\"example\"></div></div>", "example inside an example"},
      {"<p>a &bogus; b</p>", "entity"},
      {"<div>", "never closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const GuidePage page = ParseGuidePage(c.html);
    ASSERT_FALSE(page.problems.empty());
    // Only the first problem is compared, so the parser must report the cause named here before
    // any that follow from it.
    EXPECT_NE(page.problems[0].find(c.problem), std::string::npos) << page.problems[0];
  }
}

TEST(Guide, PageIsWellFormedAndItsLinksResolve) {
  const GuidePage& page = Guide();
  for (const std::string& problem : page.problems) ADD_FAILURE() << problem;
  const std::set<std::string> ids(page.ids.begin(), page.ids.end());
  EXPECT_EQ(ids.size(), page.ids.size()) << "an id is used twice";
  EXPECT_TRUE(ids.count("Main_Contents")) << "F1 opens the guide at #Main_Contents";
  for (const std::string& target : page.fragmentLinks) {
    EXPECT_TRUE(ids.count(target)) << "link to #" << target << " leads nowhere";
  }
  for (const std::string& picture : page.pictures) {
    EXPECT_TRUE(std::filesystem::is_regular_file(DocsFolder() / picture)) << picture;
  }
}

TEST(Guide, EveryChapterHasAWorkedExample) {
  const GuidePage& page = Guide();
  ASSERT_FALSE(page.chapterIds.empty());
  std::set<std::string> withExamples;
  for (const GuideExample& e : page.examples) {
    // Every enclosing section is credited, so an example in a subsection also counts for its
    // chapter. One without checks counts for nothing.
    if (!e.checks.empty()) withExamples.insert(e.sections.begin(), e.sections.end());
  }
  for (const std::string& id : page.chapterIds) {
    EXPECT_TRUE(withExamples.count(id)) << "chapter #" << id << " has no worked example";
  }
}
TEST(Guide, ExamplesShowTheDisplayTheyCheck) {
  for (const GuideExample& example : Guide().examples) {
    EXPECT_FALSE(example.checks.empty()) << "example at line " << example.line << " checks nothing";
    for (const GuideCheck& check : example.checks) {
      // visibleText has its blanks collapsed, so the expected display needs the same treatment:
      // "1.23   04" is looked for as "1.23 04".
      EXPECT_NE(check.visibleText.find(CollapseBlanks(check.display)), std::string::npos)
          << Where(example, check) << ": the reader does not see \"" << check.display << "\" in \""
          << check.visibleText << "\"";
    }
  }
}

TEST(Guide, WorkedExamplesMatchTheCalculator) {
  const GuidePage& page = Guide();
  // Without this an empty list would let the loop pass with nothing checked.
  ASSERT_GE(page.examples.size(), 1u);
  for (const GuideExample& example : page.examples) {
    for (const std::string& wrong : Mismatches(example)) ADD_FAILURE() << wrong;
  }
}

// The two examples a newcomer is promised.
TEST(Guide, GettingStartedTeachesArithmeticAndALoop) {
  std::set<std::string> ids;
  for (const GuideExample& e : Guide().examples) ids.insert(e.id);
  EXPECT_TRUE(ids.count("ex-first-sum"));
  EXPECT_TRUE(ids.count("ex-sum-to-100"));
}

}  // namespace
}  // namespace quillix::testing
