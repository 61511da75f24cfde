#pragma once

// Reads the user guide's HTML into the pieces its tests check: the worked
// examples with their keystrokes and expected displays, the ids, the links
// and the pictures. It understands the plain, well-formed markup the guide is
// written in, not HTML at large.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillix::testing {

// One keystroke sequence of a worked example and what the display shows after it.
struct GuideCheck {
  std::string keys;
  std::string display;
  std::string visibleText;  // the text a reader sees inside the element, blanks collapsed
  int line = 0;
};

// An element of class "example": a fresh calculator on which its checks run in order.
struct GuideExample {
  std::string id;
  std::vector<std::string> sections;           // ids of the sections holding it, outermost first
  std::map<std::string, std::string> options;  // data-clipboard and the like
  std::vector<GuideCheck> checks;
  int line = 0;
};

struct GuidePage {
  std::vector<GuideExample> examples;
  std::vector<std::string> sectionIds;  // every <section> with an id, in page order
  std::vector<std::string> chapterIds;  // those not inside another section
  std::vector<std::string> ids;
  std::vector<std::string> fragmentLinks;  // href="#..." targets
  std::vector<std::string> pictures;       // img src values
  std::vector<std::string> problems;       // markup the reader could not follow
};

GuidePage ParseGuidePage(const std::string& html);

// The documentation folder of the source tree, and a file read whole from it.
std::filesystem::path DocsFolder();
std::string ReadDocsFile(const std::string& name);

// Runs of blanks, tabs and newlines become one blank; the ends are trimmed.
std::string CollapseBlanks(const std::string& text);

}  // namespace quillix::testing
