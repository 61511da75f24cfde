/*
 * Turns the guide's HTML into a GuidePage in a single forward pass. The reader looks at the
 * characters at its position, decides whether a comment, declaration, tag or text starts there,
 * and lets that step move the position on. A stack of open elements ties the steps together:
 * opening tags push, text is added to whichever open elements carry a check, and closing tags
 * finish the check and pop. Markup it cannot follow is noted as a problem with its line, and
 * reading goes on, so one page can report several.
 */
#include "guide_page.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace quillix::testing {
namespace {

// These elements have no closing tag, so they must stay off the stack. If br were pushed, the next
// </p> would be reported as closing <br>. Names are in lower case to match what Name() returns.
const std::set<std::string, std::less<>> kVoidElements = {
    "area", "base", "br", "col", "hr", "img", "input", "link", "meta", "source", "wbr"};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Appends one code point as one to four bytes, with six bits in each byte after the first. For
// 0xA0 the result is C2 A0, the pair that CollapseBlanks looks for.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Takes the text between the ampersand and the semicolon. An empty result tells Decode to record a
// problem and keep the ampersand as it stands.
std::optional<std::uint32_t> EntityCode(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name == "nbsp") return 0xA0;
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return std::nullopt;
    std::size_t used = 0;
    const unsigned long code = std::stoul(digits, &used, hex ? 16 : 10);
    // std::stoul stops at the first character that is no digit, so "12a" uses two of three
    // characters and is refused.
    if (used != digits.size()) return std::nullopt;
    return static_cast<std::uint32_t>(code);
  }
  return std::nullopt;
}

// Keeps only a reference to the page text, which must outlive the reader. It serves for one
// Read(), because the finished page is moved out at the end.
class PageReader {
 public:
  explicit PageReader(const std::string& html) : html_(html) {}

  GuidePage Read() {
    while (pos_ < html_.size()) {
      // Must come before the "<!" test. Otherwise a comment such as <!-- a > b --> would end at
      // its first ">" and the rest would be read as text.
      if (html_.compare(pos_, 4, "<!--") == 0) {
        SkipPast("-->");
      } else if (html_.compare(pos_, 2, "<!") == 0) {
        SkipPast(">");
      } else if (html_.compare(pos_, 2, "</") == 0) {
        CloseTag();
      } else if (html_[pos_] == '<') {
        OpenTag();
      } else {
        Text();
      }
    }
    for (const Open& open : stack_) Problem(open.line, "<" + open.name + "> is never closed");
    return std::move(page_);
  }

 private:
  struct Open {
    std::string name;
    int line = 0;
    bool example = false;
    // An index stays valid when a later check makes the vector grow, where a pointer might not. -1
    // means the element carries no check.
    int check = -1;  // index into the current example's checks
    std::string section;
  };

  // Positions only grow, so the count of newlines goes on from the last call.
  int Line() {
    line_ += static_cast<int>(std::count(html_.begin() + counted_, html_.begin() + pos_, '\n'));
    counted_ = pos_;
    return line_;
  }
  void Problem(int line, const std::string& what) {
    page_.problems.push_back("line " + std::to_string(line) + ": " + what);
  }

  void SkipPast(std::string_view end) {
    const std::size_t at = html_.find(end, pos_);
    // Without the terminator the rest of the page is skipped, which also ends the loop in Read().
    pos_ = at == std::string::npos ? html_.size() : at + end.size();
  }

  std::string Decode(std::string_view raw, int line) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      // The search covers the rest of the text, so a bare ampersand in "a & b; c" yields the name
      // " b" and is reported as unknown.
      const std::size_t semi = raw.find(';', i);
      const std::optional<std::uint32_t> code = semi == std::string_view::npos
                                                    ? std::nullopt
                                                    : EntityCode(raw.substr(i + 1, semi - i - 1));
      if (!code) {
        Problem(line, "an unknown or unterminated entity");
        out += raw[i];
        continue;
      }
      AppendUtf8(out, *code);
      // The loop's own increment then steps over the semicolon.
      i = semi;
    }
    return out;
  }

  // Returns an empty string without moving when no name starts here. OpenTag and Attributes both
  // test for that.
  std::string Name() {
    const std::size_t start = pos_;
    while (pos_ < html_.size() && (std::isalnum(static_cast<unsigned char>(html_[pos_])) ||
                                   html_[pos_] == '-' || html_[pos_] == ':')) {
      ++pos_;
    }
    return Lower(std::string_view(html_).substr(start, pos_ - start));
  }

  void SkipBlanks() {
    while (pos_ < html_.size() && std::isspace(static_cast<unsigned char>(html_[pos_]))) ++pos_;
  }

  // Reads attributes up to the end of the tag; true when the tag closes itself.
  bool Attributes(std::map<std::string, std::string>& attributes, int line) {
    for (;;) {
      SkipBlanks();
      if (pos_ >= html_.size()) return false;
      if (html_[pos_] == '>') {
        ++pos_;
        return false;
      }
      if (html_.compare(pos_, 2, "/>") == 0) {
        pos_ += 2;
        return true;
      }
      const std::string name = Name();
      if (name.empty()) {
        Problem(line, "a stray character in a tag");
        // Name() consumed nothing, so without this step the loop would meet the same character for
        // ever.
        ++pos_;
        continue;
      }
      SkipBlanks();
      std::string value;
      if (pos_ < html_.size() && html_[pos_] == '=') {
        ++pos_;
        SkipBlanks();
        const char quote = pos_ < html_.size() ? html_[pos_] : '\0';
        if (quote == '"' || quote == '\'') {
          const std::size_t end = html_.find(quote, pos_ + 1);
          if (end == std::string::npos) {
            Problem(line, "an attribute value that never ends");
            pos_ = html_.size();
            return false;
          }
          value = Decode(std::string_view(html_).substr(pos_ + 1, end - pos_ - 1), line);
          pos_ = end + 1;
        } else {
          const std::size_t start = pos_;
          // A slash does not end an unquoted value: in href=a/> the value is "a/" and the tag does
          // not count as closing itself.
          while (pos_ < html_.size() && !std::isspace(static_cast<unsigned char>(html_[pos_])) &&
                 html_[pos_] != '>') {
            ++pos_;
          }
          value = Decode(std::string_view(html_).substr(start, pos_ - start), line);
        }
      }
      // emplace keeps the first value when a name is repeated. An attribute without "=" is stored
      // with an empty value.
      if (!attributes.emplace(name, value).second) Problem(line, "attribute " + name + " twice");
    }
  }

  // Compares whole words of the class list, so "example-list" does not count as "example".
  static bool HasClass(const std::map<std::string, std::string>& attributes,
                       std::string_view wanted) {
    const auto it = attributes.find("class");
    if (it == attributes.end()) return false;
    std::istringstream classes(it->second);
    std::string one;
    while (classes >> one) {
      if (one == wanted) return true;
    }
    return false;
  }

  std::vector<std::string> EnclosingSections() const {
    std::vector<std::string> out;
    for (const Open& open : stack_) {
      if (!open.section.empty()) out.push_back(open.section);
    }
    return out;
  }

  bool InsideExample() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const Open& o) { return o.example; });
  }

  // The new element joins the stack only at the very end, so EnclosingSections() and
  // InsideExample() see its ancestors and not the element itself.
  void OpenTag() {
    // Taken before the attributes are read, so a tag spread over several lines is reported at its
    // first.
    const int line = Line();
    ++pos_;
    Open open;
    open.name = Name();
    open.line = line;
    std::map<std::string, std::string> attributes;
    const bool selfClosing = Attributes(attributes, line);
    if (open.name.empty()) {
      Problem(line, "a '<' that starts no tag (write &lt;)");
      return;
    }
    if (const auto id = attributes.find("id"); id != attributes.end()) {
      page_.ids.push_back(id->second);
      if (open.name == "section") {
        if (EnclosingSections().empty()) page_.chapterIds.push_back(id->second);
        open.section = id->second;
        page_.sectionIds.push_back(id->second);
      }
    }
    if (const auto href = attributes.find("href");
        href != attributes.end() && href->second.rfind('#', 0) == 0) {
      page_.fragmentLinks.push_back(href->second.substr(1));
    }
    // An img without src is listed as an empty name. The picture test then looks for a file at the
    // docs folder itself and fails.
    if (open.name == "img") page_.pictures.push_back(attributes["src"]);

    if (HasClass(attributes, "example")) {
      if (InsideExample()) Problem(line, "an example inside an example");
      GuideExample example;
      example.id = attributes.count("id") ? attributes["id"] : "";
      example.sections = EnclosingSections();
      example.line = line;
      for (const auto& [name, value] : attributes) {
        // Other data- attributes become options without their prefix: data-clipboard is stored
        // under "clipboard". The two excluded names belong to a check.
        if (name.rfind("data-", 0) == 0 && name != "data-keys" && name != "data-display") {
          example.options[name.substr(5)] = value;
        }
      }
      page_.examples.push_back(std::move(example));
      open.example = true;
    }
    if (const auto keys = attributes.find("data-keys"); keys != attributes.end()) {
      const auto display = attributes.find("data-display");
      // An element may be an example and carry keystrokes itself. It is not on the stack yet, so
      // its own flag is tested too.
      if (!InsideExample() && !open.example) {
        Problem(line, "keystrokes outside an example");
      } else if (display == attributes.end()) {
        Problem(line, "keystrokes without data-display");
      } else {
        std::vector<GuideCheck>& checks = page_.examples.back().checks;
        checks.push_back(GuideCheck{keys->second, display->second, "", line});
        open.check = static_cast<int>(checks.size()) - 1;
      }
    }

    // Script and style content is not markup, and a "<" in it would be taken for a tag. The
    // closing tag is skipped as well, so the element is never pushed.
    if (open.name == "script" || open.name == "style") {
      SkipPast("</" + open.name + ">");
      return;
    }
    if (!selfClosing && !kVoidElements.count(open.name)) stack_.push_back(std::move(open));
  }

  void CloseTag() {
    const int line = Line();
    pos_ += 2;
    const std::string name = Name();
    SkipPast(">");
    if (stack_.empty() || stack_.back().name != name) {
      Problem(line, "</" + name + "> closes " +
                        (stack_.empty() ? std::string("nothing") : "<" + stack_.back().name + ">"));
      // Recover at the matching element, if any is open.
      const auto match = std::find_if(stack_.rbegin(), stack_.rend(),
                                      [&](const Open& o) { return o.name == name; });
      // base() points one past the match, so prev() gives the match itself, and it goes together
      // with everything opened inside it. For <p><b>bold</p> both elements are removed and one
      // problem is recorded.
      if (match != stack_.rend()) stack_.erase(std::prev(match.base()), stack_.end());
      return;
    }
    const Open& closing = stack_.back();
    if (closing.check >= 0) {
      GuideCheck& check = page_.examples.back().checks[closing.check];
      // Collapsed only now because the text arrives in pieces. Trimming "shows " and "5"
      // separately would lose the blank between them.
      check.visibleText = CollapseBlanks(check.visibleText);
    }
    stack_.pop_back();
  }

  void Text() {
    const int line = Line();
    // find() gives npos when no further tag follows, and min() turns that into the end of the
    // page.
    const std::size_t end = std::min(html_.find('<', pos_), html_.size());
    const std::string text = Decode(std::string_view(html_).substr(pos_, end - pos_), line);
    pos_ = end;
    // Text inside nested markup counts for the enclosing check too, so a display set in bold is
    // still seen.
    for (const Open& open : stack_) {
      if (open.check >= 0) page_.examples.back().checks[open.check].visibleText += text;
    }
  }

  const std::string& html_;
  std::size_t pos_ = 0;
  std::size_t counted_ = 0;
  int line_ = 1;
  std::vector<Open> stack_;
  GuidePage page_;
};

}  // namespace

std::string CollapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A no-break space (C2 A0) counts as a blank too.
    const bool noBreak =
        c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
    if (std::isspace(c) || noBreak) {
      blank = true;
      if (noBreak) ++i;
      continue;
    }
    // A blank is written only once a visible character follows, and never first, which trims both
    // ends: " 2  ENTER " becomes "2 ENTER".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}

GuidePage ParseGuidePage(const std::string& html) {
  return PageReader(html).Read();
}

std::filesystem::path DocsFolder() {
  return std::filesystem::path(QUILLIX_SOURCE_DIR) / "docs";
}

std::string ReadDocsFile(const std::string& name) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string, not an error.
  std::ifstream in(DocsFolder() / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillix::testing
