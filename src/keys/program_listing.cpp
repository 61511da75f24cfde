#include "keys/program_listing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "base/plain_text.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/platform.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/step_code.h"
#include "keys/key_names.h"
#include "keys/program_mode_keys.h"

namespace quillix {
namespace {

// A machine of its own for keying steps in program mode: it has no clock,
// clipboard, window or worker, and needs none to record.
class InertPlatform final : public Platform {
 public:
  std::int64_t NowMilliseconds() override { return 0; }
  void StartTimer(TimerId, int) override {}
  void StopTimer(TimerId) override {}
  void SetClipboardText(const std::string&) override {}
  std::optional<std::string> ClipboardText() override { return std::nullopt; }
  void StartWorker(WorkerRun) override {}
  void RequestRedraw() override {}
  void RebuildFace() override {}
  void ShowHelp() override {}
  void RequestExit() override {}
};

// What the program-mode handlers read besides the key: the pending prefix,
// a pending ".", USER mode and the digits keyed after GTO CHS.
struct KeyingState {
  int prefix = kNoPrefix;
  int dot = 0;
  int user = 0;
  int lineDigits = 0;
  auto operator<=>(const KeyingState&) const = default;
};

enum class KeyOutcome { kNothingRecorded, kRecorded, kEdited };

// Keys cells in program mode into a program memory that starts empty, and
// tells a key that records a step from one that moves the pointer, deletes,
// clears or leaves program mode.
class StepRecorder {
 public:
  StepRecorder() : machine_(std::make_unique<MachineState>(platform_)) {
    InitProgramMemory(*machine_);
  }

  void Start(const KeyingState& state) {
    MachineState& m = *machine_;
    ClearProgramMemory(m);
    m.Mode.PrefixState = state.prefix;
    m.Mode.UserMode = state.user;
    m.Work.DotFlag = state.dot;
    m.Work.LineDigitCount = state.lineDigits;
    m.Work.LineNumberValue = 0;
    m.Work.ProgramMode = true;
  }

  KeyOutcome Key(KeyCellId cell) {
    MachineState& m = *machine_;
    const std::size_t before = m.Program.steps.size();
    m.Work.CurrentCell = cell;
    ProgramKey(m);
    const std::size_t after = m.Program.steps.size();
    const bool pointerAtEnd = m.Mode.CurrentLine == static_cast<int>(after);
    // GTO CHS waits for the line to move the pointer to: where that is
    // depends on the program the line would be keyed into, not on the line.
    const bool movingThePointer = m.Mode.PrefixState == kPrefixGtoLine;
    if (!m.Work.ProgramMode || !pointerAtEnd || movingThePointer || after < before ||
        after > before + 1) {
      return KeyOutcome::kEdited;
    }
    return after == before ? KeyOutcome::kNothingRecorded : KeyOutcome::kRecorded;
  }

  KeyingState State() const {
    const MachineState& m = *machine_;
    return {m.Mode.PrefixState, m.Work.DotFlag, m.Mode.UserMode,
            m.Mode.PrefixState == kPrefixGtoLine ? m.Work.LineDigitCount : 0};
  }

  const std::vector<std::int32_t>& Steps() const { return machine_->Program.steps; }

 private:
  InertPlatform platform_;
  std::unique_ptr<MachineState> machine_;
};

// Every key from every keying state reachable from a fresh program mode,
// with USER off and on; each recorded code is kept.
std::vector<std::int32_t> ExploreRecordableCodes() {
  StepRecorder recorder;
  std::set<KeyingState> seen{KeyingState{}, KeyingState{.user = 1}};
  std::vector<KeyingState> pending(seen.begin(), seen.end());
  std::set<std::int32_t> codes;
  while (!pending.empty()) {
    const KeyingState state = pending.back();
    pending.pop_back();
    for (int column = 0; column < kKeyColumns; ++column) {
      for (int row = 0; row < kKeyRows; ++row) {
        recorder.Start(state);
        const KeyOutcome outcome = recorder.Key({column, row});
        if (outcome == KeyOutcome::kEdited) continue;
        if (outcome == KeyOutcome::kRecorded) codes.insert(recorder.Steps().back());
        const KeyingState next = recorder.State();
        if (seen.insert(next).second) pending.push_back(next);
      }
    }
  }
  return {codes.begin(), codes.end()};
}

// ASCII spellings of the listing's UTF-8 characters. The soft hyphen and the
// superscript one of "SIN­¹" read as "SIN-1".
struct Spelling {
  std::string_view glyph;
  std::string_view ascii;
};
constexpr Spelling kSpellings[] = {
    {"\u00F7", "/"},  {"\u00D7", "*"},  {"\u2212", "-"},    {"\u2264", "<="}, {"\u03A3", "S"},
    {"\u0177", "Y^"}, {"\u03C0", "PI"}, {"\u0394", "D"},    {"\u00B2", "^2"}, {"\u203A", ">"},
    {"\u00AD", "-"},  {"\u00B9", "1"},  {"\u221A", "SQRT"},
};

// The form two spellings of one step share: ASCII spellings, upper case, no
// blanks.
std::string Normalized(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(std::toupper(c));
      ++i;
      continue;
    }
    const Spelling* spelling =
        std::find_if(std::begin(kSpellings), std::end(kSpellings),
                     [&](const Spelling& s) { return text.substr(i, s.glyph.size()) == s.glyph; });
    if (spelling != std::end(kSpellings)) {
      out += spelling->ascii;
      i += spelling->glyph.size();
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

// A listing line without its number: what follows "nnn:".
std::string StepText(std::int32_t code) {
  const std::string line = StepListingLine(1, code);
  return line.substr(line.find(':') + 1);
}

// The one mapping both directions use: each step's listed text, normalized,
// to the step it reads as. Where texts coincide the smallest code (no dot,
// the upper half of ENTER) keeps the text and the others carry their code.
const std::map<std::string, std::int32_t>& StepsByText() {
  static const std::map<std::string, std::int32_t> table = [] {
    std::map<std::string, std::int32_t> byText;
    for (const std::int32_t code : RecordableStepCodes()) {
      byText.emplace(Normalized(StepText(code)), code);  // ascending: the first stays
    }
    return byText;
  }();
  return table;
}

std::optional<std::int32_t> StepReadAs(std::string_view text) {
  const auto& table = StepsByText();
  const auto found = table.find(Normalized(text));
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// A code a state file may hold: its fields decode to a prefix, a key of the
// table and a label.
bool IsStepCode(std::int32_t code) {
  if (code < 0) return false;
  const DecodedStep s = DecodeStep(code);
  return s.prefix < kPrefixStates && IsValidCell(s.column, s.row) && s.shift <= kGLabel;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A "#" at the start or after a blank begins a comment ("RAN#" is a label).
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      return line.substr(0, i);
    }
  }
  return line;
}

// "[4300]" at the end of a line: the step's code, written where the text
// alone would read as another step.
std::optional<std::int32_t> TakeCode(std::string_view& text) {
  if (text.empty() || text.back() != ']') return std::nullopt;
  const std::size_t open = text.rfind('[');
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  std::int32_t code = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  text = Trimmed(text.substr(0, open));
  return code;
}

// "012:" or ":" before the step; the number itself is not checked, so a
// part of a listing reads as well as the whole.
std::optional<int> TakeLineNumber(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  std::size_t colon = i;
  while (colon < text.size() && (text[colon] == ' ' || text[colon] == '\t')) ++colon;
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;
  int number = 0;
  std::from_chars(text.data(), text.data() + i, number);
  text = Trimmed(text.substr(colon + 1));
  return number;
}

// How much of a line, and of a word in it, a message quotes.
constexpr std::size_t kLongestQuotedLine = 200;
constexpr std::size_t kLongestQuotedWord = 40;

struct LineSteps {
  std::vector<std::int32_t> steps;
  std::string reason;     // empty when the line was read
  bool overfull = false;  // more steps than any memory holds
};

// A line of key names, keyed in program mode from no prefix.
LineSteps KeyedSteps(std::string_view text, StepRecorder& recorder) {
  std::vector<KeyCellId> cells;
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    if (IsNumberWord(word)) {
      for (const KeyCellId cell : NumberWordCells(word)) cells.push_back(cell);
    } else if (const auto cell = KeyCellNamed(word)) {
      cells.push_back(*cell);
    } else {
      return {{},
              "no step is listed like this, and \"" + PrintableText(word, kLongestQuotedWord) +
                  "\" names no key"};
    }
  }
  recorder.Start(KeyingState{});
  for (const KeyCellId cell : cells) {
    // A full scratch memory would drop the next step unseen.
    if (recorder.Steps().size() >= static_cast<std::size_t>(kMaxSteps)) return {{}, {}, true};
    if (recorder.Key(cell) == KeyOutcome::kEdited) {
      return {{}, "these keys edit or leave the program instead of recording steps"};
    }
  }
  if (recorder.State().prefix != kNoPrefix) {
    return {{}, "the keys end with a prefix still waiting for its key"};
  }
  if (recorder.Steps().empty()) return {{}, "the keys record no step"};
  return {recorder.Steps(), {}};
}

LineSteps StepsOfLine(std::string_view text, StepRecorder& recorder) {
  const std::optional<std::int32_t> code = TakeCode(text);
  TakeLineNumber(text);
  if (code) {
    if (!IsStepCode(*code)) return {{}, "[" + std::to_string(*code) + "] is no step code"};
    if (Normalized(StepText(*code)) != Normalized(text)) {
      return {{},
              "step code [" + std::to_string(*code) + "] is listed as \"" +
                  std::string(Trimmed(StepText(*code))) + "\""};
    }
    return {{*code}, {}};
  }
  if (const auto step = StepReadAs(text)) return {{*step}, {}};
  return KeyedSteps(text, recorder);
}

// Line 000 as the display shows it: the top of memory, no step.
bool IsTopLine(std::string_view text) {
  const std::optional<int> number = TakeLineNumber(text);
  return number == 0 && text.empty();
}

std::string RoomReason(int room) {
  return "program memory is full: it holds " + std::to_string(kMaxSteps) +
         " steps and had room for " + std::to_string(room) +
         " more (the calculator shows this as ERROR 4)";
}

}  // namespace

const std::vector<std::int32_t>& RecordableStepCodes() {
  static const std::vector<std::int32_t> codes = ExploreRecordableCodes();
  return codes;
}

std::string ListingLine(int line, std::int32_t code) {
  std::string text = StepListingLine(line, code);
  if (StepReadAs(StepText(code)) != code) text += "  [" + std::to_string(code) + "]";
  return text;
}

std::string ProgramListing(const MachineState& m) {
  std::string listing;
  int line = 0;
  for (const std::int32_t code : m.Program.steps) listing += ListingLine(++line, code) + "\n";
  return listing;
}

std::string DescribeListingProblem(const ListingProblem& problem) {
  if (problem.line == 0) return problem.reason;
  return "line " + std::to_string(problem.line) + ": \"" +
         PrintableText(problem.text, kLongestQuotedLine) + "\": " + problem.reason;
}

bool ReadListing(std::string_view text, int room, std::vector<std::int32_t>& steps,
                 ListingProblem& problem) {
  steps.clear();
  if (text.size() > kLargestListingBytes) {
    problem = {0,
               {},
               "it is " + std::to_string(text.size()) + " bytes long, larger than any listing (" +
                   std::to_string(kLargestListingBytes) + " bytes)"};
    return false;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::unique_ptr<StepRecorder> recorder = std::make_unique<StepRecorder>();
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Text never holds one: this is a binary file, or text cut short.
    if (line.find('\0') != std::string_view::npos) {
      problem = {number, std::string(line), "a NUL byte: a listing is text"};
      steps.clear();
      return false;
    }
    const std::string_view content = Trimmed(WithoutComment(line));
    if (content.empty() || IsTopLine(content)) continue;
    LineSteps read = StepsOfLine(content, *recorder);
    if (read.overfull || static_cast<int>(steps.size() + read.steps.size()) > room) {
      read.reason = RoomReason(room);
    }
    if (!read.reason.empty()) {
      problem = {number, std::string(line), read.reason};
      steps.clear();
      return false;
    }
    steps.insert(steps.end(), read.steps.begin(), read.steps.end());
  }
  // An empty file, /dev/null or comments alone: most likely a listing that
  // went wrong on its way, never a wish to lose the program.
  if (steps.empty()) {
    problem = {0,
               {},
               "it lists no step (program memory is cleared on the calculator, with f PRGM in "
               "program mode)"};
    return false;
  }
  return true;
}

void InsertListedSteps(MachineState& m, const std::vector<std::int32_t>& steps) {
  for (const std::int32_t code : steps) {
    const DecodedStep s = DecodeStep(code);
    m.Mode.CurrentLine += 1;
    m.Work.DotFlag = s.dot;
    if (!InsertStep(m, s.prefix, s.column, s.row, s.shift)) break;
  }
}

void ReplaceProgram(MachineState& m, const std::vector<std::int32_t>& steps) {
  ClearProgramMemory(m);
  InsertListedSteps(m, steps);
  GoToLine(m, 0);
}

int ProgramRoom(const MachineState& m) {
  return kMaxSteps - m.Mode.StepCount;
}

}  // namespace quillix
