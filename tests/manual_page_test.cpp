// The man page, the guide and `quillix --help` describe the same command line:
// the same options and the same exit statuses.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guide_page.h"
#include "shell/batch/batch_mode.h"
#include "shell/keyboard_map.h"
#include "shell/window_commands.h"
#include "temporary_directory.h"

namespace quillix::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command line inside the test process. argv points into the strings of args, so the
// program name goes in before any pointer is taken: a later insert could move them. The null
// pointer ends argv as in main and is not counted: --help alone gives an argc of 2.
Outcome RunCommandLine(std::vector<std::string> args) {
  args.insert(args.begin(), "quillix");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  Outcome o;
  o.status = RunFromCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// Collects what the pattern's first group captured, so a pattern passed here needs one; repeats
// collapse, which lets a page mention an option twice.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// The text from `start` up to the next occurrence of `end` after it.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  // The result begins with start itself. The search for end begins after it, because ".SH OPTIONS"
  // already contains ".SH "; without an end the rest of the text is taken, without a start
  // nothing.
  const std::size_t from = text.find(start);
  if (from == std::string::npos) return "";
  const std::size_t to = text.find(end, from + start.size());
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

const std::regex kLongOption(R"((--[a-z][a-z-]*))");
// Hyphens inside a name are written \- too.
const std::regex kManOption(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");

std::set<std::string> HelpOptions() {
  return Matches(RunCommandLine({"--help"}).out, kLongOption);
}

// Turns the page's spelling into that of --help: \-\-list\-program is captured as list\-program
// and becomes --list-program.
std::set<std::string> ManOptions() {
  std::set<std::string> options;
  for (const std::string& name :
       Matches(Between(ReadDocsFile("quillix.1"), ".SH OPTIONS", ".SH "), kManOption)) {
    options.insert("--" + std::regex_replace(name, std::regex(R"(\\-)"), "-"));
  }
  return options;
}

std::set<std::string> GuideOptions() {
  return Matches(Between(ReadDocsFile("quillix.html"), "id=\"options\"", "</table>"), kLongOption);
}

TEST(ManualPage, HelpManPageAndGuideListTheSameOptions) {
  const std::set<std::string> help = HelpOptions();
  // Keeps three empty sets from passing as equal.
  ASSERT_TRUE(help.count("--keys")) << "--help lists no options";
  EXPECT_EQ(ManOptions(), help) << "the man page's OPTIONS and --help differ";
  EXPECT_EQ(GuideOptions(), help) << "the guide's option table and --help differ";
}

TEST(ManualPage, EveryDocumentedOptionIsAccepted) {
  // --list-program alone reads the window's state file: this test's own.
  const TemporaryDirectory data;
  ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  for (const std::string& option : ManOptions()) {
    SCOPED_TRACE(option);
    // Run alone, an option may fail for lack of an argument, so the status is not checked, only
    // that the option was known.
    const Outcome o = RunCommandLine({option});
    EXPECT_EQ(o.err.find("unknown option"), std::string::npos) << o.err;
  }
  // Shows that the phrase searched for above is what an unknown option really prints.
  EXPECT_NE(RunCommandLine({"--no-such-option"}).err.find("unknown option"), std::string::npos);
}

TEST(ManualPage, HelpManPageAndGuideListTheSameExitStatuses) {
  const std::string help = Between(RunCommandLine({"--help"}).out, "Exit status:", "\n\n");
  // A status is a number with a space after it and a colon and space, a comma and space or a line
  // break before it.
  const std::set<std::string> fromHelp = Matches(help, std::regex(R"((?:: |, |\n)(\d+) )"));
  ASSERT_TRUE(fromHelp.count("0")) << help;
  const std::string man = Between(ReadDocsFile("quillix.1"), ".SH EXIT STATUS", ".SH ");
  EXPECT_EQ(Matches(man, std::regex(R"(\.TP\n\.B (\d+)\n)")), fromHelp);
  const std::string guide =
      Between(ReadDocsFile("quillix.html"), "id=\"exit-statuses\"", "</table>");
  EXPECT_EQ(Matches(guide, std::regex(R"(<tr><td>(\d+)</td>)")), fromHelp);
}

TEST(ManualPage, VersionMatchesTheManPage) {
  const Outcome o = RunCommandLine({"--version"});
  EXPECT_EQ(o.status, 0);
  // Joined by the compiler, so QUILLIX_VERSION has to be a string literal.
  const std::string version = "quillix " QUILLIX_VERSION;
  EXPECT_EQ(o.out, version + "\n");
  EXPECT_NE(ReadDocsFile("quillix.1").find("\"" + version + "\""), std::string::npos)
      << "the man page's title line names another version";
}

// The window's chords are all in `quillix --help` and the man page, each
// with the command's name.
TEST(ManualPage, TheWindowsChordsAreListed) {
  const Outcome help = RunCommandLine({"--help"});
  const std::string page = ReadDocsFile("quillix.1");
  for (const CommandBinding& b : CommandBindings()) {
    SCOPED_TRACE(std::string(b.chord));
    const std::string name(CommandName(b.command));
    // The spaces around the chord keep it from matching inside a longer one.
    const std::size_t line = help.out.find("  " + std::string(b.chord) + " ");
    ASSERT_NE(line, std::string::npos) << help.out;
    EXPECT_EQ(
        help.out.substr(help.out.find_first_not_of(' ', line + 2 + b.chord.size()), name.size()),
        name);
    // The man page escapes its minus signs.
    std::string roff(b.chord);
    // Escapes the last minus only, and not one that opens the chord: Ctrl+- becomes Ctrl+\-.
    if (const std::size_t minus = roff.rfind('-'); minus != std::string::npos && minus > 0) {
      roff.insert(minus, "\\");
    }
    EXPECT_NE(page.find(roff), std::string::npos);
    // Asks only for the name up to its first space from index 5 on: a name like "Paste program"
    // would be looked up as "Paste", "Copy program" whole.
    EXPECT_NE(page.find(name.substr(0, name.find(' ', 5))), std::string::npos);
  }
}

}  // namespace
}  // namespace quillix::testing
