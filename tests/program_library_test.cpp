// The worked programs of docs/programs: each is loaded from its listing and
// run as its comments say, and shows what they promise. The guide links
// every one of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "guide_page.h"
#include "keys/program_listing.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/report.h"

namespace quillix::testing {
namespace {

// One check: the keys to send and the display they must leave. An empty display means its "shows"
// line has not come yet.
struct Promise {
  std::string keys;
  std::string display;
};

std::filesystem::path ProgramsFolder() {
  return DocsFolder() / "programs";
}

std::vector<std::filesystem::path> ProgramFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramsFolder())) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadWhole(const std::filesystem::path& path) {
  // An unreadable file comes back as an empty string, which then fails in PromisesOf for want of
  // "keys" lines.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "#   keys   ..." then "#   shows  ..." in the comments, in order.
std::vector<Promise> PromisesOf(const std::string& listing, std::string& problem) {
  // The trailing \s* takes blanks and the CR that a binary read leaves in, so neither ends up in
  // the keys or the expected display.
  static const std::regex kLine(R"(^#\s+(keys|shows)\s+(.*\S)\s*$)");
  std::vector<Promise> promises;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, kLine)) continue;
    if (match[1] == "keys") {
      promises.push_back({match[2], {}});
    } else if (promises.empty() || !promises.back().display.empty()) {
      problem = "\"shows\" without \"keys\" before it: " + line;
    } else {
      promises.back().display = match[2];
    }
  }
  // The problem text is never cleared here, and a later find overwrites an earlier one; the caller
  // passes it in empty and takes empty as success.
  if (promises.empty()) problem = "no \"keys\" and \"shows\" lines";
  for (const Promise& p : promises) {
    if (p.display.empty()) problem = "\"keys " + p.keys + "\" without \"shows\"";
  }
  return promises;
}

// The numbered lines of a file without their comments: the file is written
// as the calculator lists the program.
std::string ListedLines(const std::string& listing) {
  // The capture is lazy, so trailing blanks stay outside it, and a comment needs white space
  // before its #: "001:  1   # one" gives "001:  1", while the # of RAN# is kept.
  static const std::regex kNumbered(R"(^(\d{3}:.*?)\s*(\s#.*)?$)");
  std::string out;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, kNumbered)) out += match[1].str() + "\n";
  }
  return out;
}

class ProgramLibrary : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ProgramLibrary, LoadsAndShowsWhatItsCommentsPromise) {
  const std::string listing = ReadWhole(GetParam());
  std::string problem;
  const std::vector<Promise> promises = PromisesOf(listing, problem);
  ASSERT_TRUE(problem.empty()) << problem;

  // One session serves all the promises, so each "keys" line continues from what the one before it
  // left.
  BatchSession session;
  std::vector<std::int32_t> steps;
  ListingProblem bad;
  ASSERT_TRUE(ReadListing(listing, kMaxSteps, steps, bad)) << DescribeListingProblem(bad);
  ReplaceProgram(session.Machine(), steps);
  // Holds the file to the calculator's own numbering, spelling and spacing.
  EXPECT_EQ(ProgramListing(session.Machine()), ListedLines(listing));
  for (const Promise& p : promises) {
    ASSERT_TRUE(session.Keys(p.keys)) << p.keys;
    EXPECT_EQ(DisplayLine(session.Machine()), p.display) << "after " << p.keys;
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, ProgramLibrary, ::testing::ValuesIn(ProgramFiles()),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names, and
                           // they must differ from each other, so a hyphen becomes an underscore:
                           // "two-sums.txt" runs as "two_sums".
                           std::string name = info.param.stem().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ProgramLibraryGuide, LinksEveryProgram) {
  const std::string guide = ReadDocsFile("quillix.html");
  for (const std::filesystem::path& file : ProgramFiles()) {
    // The guide must use this exact form, with double quotes and a forward slash.
    const std::string link = "href=\"programs/" + file.filename().string() + "\"";
    EXPECT_NE(guide.find(link), std::string::npos) << "the guide does not link " << file;
  }
}

}  // namespace
}  // namespace quillix::testing
