// The bash completion offers exactly the options, screens and layouts that
// `quillix --help` describes, and completes them when bash runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace quillix {
namespace {

const std::string kCompletion = std::string(QUILLIX_SOURCE_DIR) + "/data/quillix.bash-completion";

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return out;
}

std::set<std::string> Words(const std::string& text, const std::regex& word) {
  std::set<std::string> words;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it) {
    words.insert(it->str(1));
  }
  return words;
}

// The words of the completion's `local NAME="..."` list.
std::set<std::string> CompletionList(const std::string& name) {
  std::ifstream in(kCompletion);
  std::stringstream text;
  text << in.rdbuf();
  std::smatch list;
  const std::string script = text.str();
  const std::regex line("local " + name + "=\"([^\"]*)\"");
  if (!std::regex_search(script, list, line)) return {};
  return Words(list.str(1), std::regex("(\\S+)"));
}

// The paragraph of `--help` that describes `option`: its line and the
// indented lines after it, up to the next option.
std::string HelpParagraph(const std::string& help, const std::string& option) {
  const std::size_t start = help.find("\n  " + option + " ");
  if (start == std::string::npos) return "";
  const std::size_t end = help.find("\n  -", start + 1);
  return help.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class Completion : public ::testing::Test {
 protected:
  const std::string help_ = Output(std::string(QUILLIX_BINARY) + " --help");
};

TEST_F(Completion, OffersEveryOptionOfTheHelpAndNoOther) {
  // Every option the usage lines and the option list name: a dash that
  // starts a word.
  const std::set<std::string> options =
      Words(help_, std::regex("(?:^|[\\s\\[(|])(--?[a-z]+(?:-[a-z]+)*)"));
  ASSERT_TRUE(options.contains("--keys") && options.contains("--state") && options.contains("-h"))
      << help_;
  EXPECT_EQ(CompletionList("options"), options);
}

TEST_F(Completion, OffersTheScreensAndLayoutsOfTheHelp) {
  const std::string screen = HelpParagraph(help_, "--screen");
  const std::string layout = HelpParagraph(help_, "--layout");
  ASSERT_FALSE(screen.empty() || layout.empty()) << help_;
  EXPECT_EQ(CompletionList("screens"), Words(screen, std::regex("\\b([0-9]+x[0-9]+)\\b")));
  EXPECT_EQ(CompletionList("layouts"), Words(layout, std::regex("\\b([0-9])\\b")));
}

// What bash offers for the words typed so far, the last one being completed.
std::string Offered(const std::string& words) {
  const std::string script = "source '" + kCompletion + "'; COMP_WORDS=(" + words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quillix; "
                             "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
  return Output("bash -c \"$(cat <<'SCRIPT'\n" + script + "\nSCRIPT\n)\"");
}

TEST(CompletionInBash, CompletesOptionsAndTheirValues) {
  const struct {
    const char* words;
    const char* offered;
  } cases[] = {
      {"quillix --scr", "--screen --screenshot "},
      {"quillix --keys '1 2' --j", "--json "},
      {"quillix --screen 64", "640x480 "},
      {"quillix --layout ''", "0 1 2 3 4 "},
      {"quillix --zoom ''", " "},  // a number: nothing to offer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(Offered(c.words), c.offered);
  }
}

}  // namespace
}  // namespace quillix
