// The session's verbs around the face: the tape, undo and redo, the message
// line, the desktop's copy and paste, the stack in view and the settings
// of the special keystrokes (declared in shell/session.h).

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/durable_file.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "keys/machine.h"
#include "keys/settings.h"
#include "shell/number_paste.h"
#include "shell/session.h"

namespace quillix {
namespace {

bool InFStates(int prefix) {
  return prefix == kPrefixF || prefix == kPrefixRclF || prefix == kPrefixStoF;
}

bool InGStates(int prefix) {
  return prefix == kPrefixG || prefix == kPrefixRclG || prefix == kPrefixStoG;
}

// The prefixes whose operand is a letter A-E (the f labels of the top row).
bool TakesLetter(int prefix) {
  return (prefix >= kPrefixRcl && prefix <= kPrefixStoG) || prefix == kPrefixGto ||
         prefix == kPrefixExchange || prefix == kPrefixDim ||
         (prefix >= kPrefixStoMatrix && prefix <= kPrefixIsg) ||
         (prefix >= kPrefixSolve && prefix <= kPrefixRclDivide && prefix != kPrefixTest) ||
         prefix == kPrefixUserSto || prefix == kPrefixUserRcl || prefix == kPrefixIntegrate ||
         prefix == kPrefixHold;
}

// The prefixes whose operand is a register: there COS is (i) and TAN is I.
bool TakesRegister(int prefix) {
  return prefix == kPrefixRcl || prefix == kPrefixSto || prefix == kPrefixExchange ||
         prefix == kPrefixDse || prefix == kPrefixIsg ||
         (prefix >= kPrefixStoAdd && prefix <= kPrefixRclDivide) || prefix == kPrefixGto ||
         prefix == kPrefixGsb;
}

constexpr bool IsLetterKey(KeyCellId cell) {
  return cell.row == 0 && cell.column >= 5 && cell.column <= 9;
}
constexpr bool IsIndexKey(KeyCellId cell) {
  return cell.row == 1 && (cell.column == 5 || cell.column == 6);
}

int ShiftNamed(int prefix, KeyCellId cell) {
  if (InFStates(prefix)) return kFLabel;
  if (InGStates(prefix)) return kGLabel;
  if (IsLetterKey(cell) && TakesLetter(prefix)) return kFLabel;
  if (IsIndexKey(cell) && TakesRegister(prefix)) return kFLabel;
  return kPrimaryLabel;
}

// A key as the program listing names the step it would record: the
// prefix's mnemonic, a dotted operand's ".", the label of the shift in
// force ("f FIX 4", "RCL .1", "GSB A").
std::string KeyNameForTape(int prefix, int dot, KeyCellId cell) {
  if (!IsValidCell(cell.column, cell.row)) return "?";
  const std::string_view label = ListedLabel(cell, ShiftNamed(prefix, cell));
  const std::string line = ListingLineText(1, prefix, dot, label);
  // "001:    f  FIX  4" without its line number, blanks made single.
  std::string name;
  for (char c : std::string_view(line).substr(4)) {
    if (c == ' ') {
      if (!name.empty() && name.back() != ' ') name += ' ';
    } else {
      name += c;
    }
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string keys;
  for (const std::string& name : names) {
    if (!keys.empty()) keys += ' ';
    keys += name;
  }
  return keys;
}

// X's value as the tape keeps it for a recall: none after a message or
// with a matrix in X.
std::string RecallValue(const MachineState& m) {
  if (m.Mode.EntryState == kMessageShown || m.X.tag != kTagNumber) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%.10G", m.X.re);
  return text;
}

bool DisplayShowsX(const MachineState& m) {
  return m.Mode.EntryState != kMessageShown && !m.Work.ProgramMode && !IsBusy(m) &&
         !m.Work.DisplayHeld;
}

// The display written again after a setting changed its look: the number
// being keyed as keyed (its exponent kept), X in the format in force.
void Redisplay(MachineState& m) {
  if (!DisplayShowsX(m)) return;
  if (m.Mode.EntryState == kKeying) {
    const std::string exponent = m.Display.ExponentText;
    FormatEntry(m, m.Work.DecimalCount);
    m.Display.ExponentText = exponent;
    return;
  }
  ShowX(m);
}

constexpr std::string_view kKeysOfUndo = "UNDO";
constexpr std::string_view kKeysOfRedo = "REDO";

}  // namespace

// --- the tape and undo as keys go down and up ---------------------------

void Session::BeforeKeyPress() {
  lineNote_.reset();
  // A press during a run belongs to the run: the step is the run's start.
  if (IsBusy(machine_)) {
    beforePress_.reset();
  } else {
    beforePress_ = TakeSnapshot(machine_);
  }
}

Session::ReleaseNote Session::BeforeKeyRelease() const {
  const MachineState& m = machine_;
  ReleaseNote note;
  note.prefix = m.Mode.PrefixState;
  note.dot = m.Work.DotFlag;
  // The release that only removes a message, stops a run, ends a pause or
  // lets go of a key held too long does not act: it names nothing.
  note.named = !ErrorShowing(m) && !m.Work.ProgramMode && !IsBusy(m) && !m.Work.HoldExpired &&
               note.prefix != kPrefixHold;
  return note;
}

void Session::AfterKeyRelease(const ReleaseNote& note, KeyCellId cell) {
  MachineState& m = machine_;
  if (beforePress_) {
    if (IsBusy(m) || !SnapshotMatches(*beforePress_, m)) undo_.Done(std::move(*beforePress_));
    beforePress_.reset();
  }
  if (!note.named || m.Work.ProgramMode) return;
  // A key that leads to another prefix is named with the key that ends it,
  // as the listing names the step (f 7 4 lists as "f FIX 4").
  const int prefix = m.Mode.PrefixState;
  if (prefix != kNoPrefix && prefix != kPrefixExponent) return;
  tapeKeys_.push_back(KeyNameForTape(note.prefix, note.dot, cell));
}

void Session::NoteCompletedOperation() {
  MachineState& m = machine_;
  if (tapeKeys_.empty()) return;
  if (m.Work.ProgramMode) {
    tapeKeys_.clear();
    return;
  }
  const bool done = !IsBusy(m) && !m.Work.DisplayHeld && !m.Press.pressed &&
                    m.Mode.EntryState != kKeying && m.Mode.PrefixState == kNoPrefix;
  if (!done) return;
  tape_.Add({Joined(tapeKeys_), XAsDisplayed(m), RecallValue(m)});
  tapeKeys_.clear();
}

void Session::NoteStep(MachineSnapshot before) {
  if (!SnapshotMatches(before, machine_)) undo_.Done(std::move(before));
}

// --- the tape ------------------------------------------------------------

std::vector<TapeEntry> Session::TapeEntries() {
  const auto lock = Lock();
  NoteCompletedOperation();  // a run that ended since the last verb
  return {tape_.Entries().begin(), tape_.Entries().end()};
}

std::uint64_t Session::TapeVersion() {
  const auto lock = Lock();
  NoteCompletedOperation();
  return tape_.Version();
}

std::string Session::TapeContents(TapeFormat format) {
  const auto lock = Lock();
  NoteCompletedOperation();
  return format == TapeFormat::Csv ? TapeAsCsv(tape_.Entries()) : TapeAsText(tape_.Entries());
}

Update Session::RecallTapeEntry(std::size_t index) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  NoteActivity();
  if (index >= tape_.Entries().size()) return {};
  const std::string value = tape_.Entries()[index].value;
  if (value.empty()) {
    lineNote_ = MessageInWords{"NO NUMBER",
                               "this tape entry holds no number to recall (a message "
                               "or a matrix): nothing was changed."};
    return {};
  }
  // The value is written with a point; the paste reads the display's mark.
  std::string text = value;
  for (char& c : text) {
    if (c == '.') c = DecimalMarkShown(machine_);
  }
  return DoPasteText(text);
}

bool Session::CopyTapeEntry(std::size_t index) {
  const auto lock = Lock();
  if (index >= tape_.Entries().size()) return false;
  platform_.SetClipboardText(TapeLine(tape_.Entries()[index]));
  return true;
}

void Session::CopyTape(TapeFormat format) {
  const std::string text = TapeContents(format);
  const auto lock = Lock();
  platform_.SetClipboardText(text);
}

bool Session::SaveTapeAs(const std::filesystem::path& file, TapeFormat format, std::string& error) {
  const std::string text = TapeContents(format);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  return ReplaceFileWith(
      file,
      [&bytes](int fd, std::string& problem) {
        std::size_t done = 0;
        while (done < bytes.size()) {
          const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0) {
            if (errno == EINTR) continue;
            problem = std::strerror(errno);
            return false;
          }
          done += static_cast<std::size_t>(n);
        }
        return true;
      },
      NewFileAccess::AsUmaskAllows, error);
}

void Session::ClearTape() {
  const auto lock = Lock();
  NoteActivity();
  tape_.Clear();
  tapeKeys_.clear();
}

void Session::UseTapeStore(std::string_view kept,
                           std::function<bool(std::string_view, std::string&)> store) {
  const auto lock = Lock();
  tape_.Replace(DecodeTapeFile(kept));
  tapeSaved_ = tape_.Version();
  tapeStore_ = std::move(store);
}

void Session::LoadTape() {
  if (!tapeFile_) return;
  std::vector<TapeEntry> entries;
  std::string error;
  if (!LoadTapeFile(*tapeFile_, entries, error)) {
    // A tape that cannot be read is not written over: the state goes on
    // without it.
    tapeProblem_ = tapeFile_->string() + ": " + error;
    tapeFile_.reset();
    return;
  }
  tape_.Replace(std::move(entries));
  tapeSaved_ = tape_.Version();
}

std::optional<std::string> Session::TapeToWrite() {
  NoteCompletedOperation();
  if (tape_.Version() == tapeSaved_ || (!tapeFile_ && !tapeStore_)) return std::nullopt;
  tapeSaved_ = tape_.Version();
  return EncodeTapeFile(tape_.Entries());
}

void Session::WriteTape(const std::optional<std::string>& text) {
  if (!text) return;
  std::string error;
  // When another writer got in, the state goes beside its file to a
  // conflict file, and the tape beside that: the other writer's tape is
  // left as it kept it.
  std::optional<std::filesystem::path> file = tapeFile_;
  if (const std::optional<std::filesystem::path> diverted = DivertedTo()) {
    file = TapeFileBeside(*diverted);
  }
  const bool kept = file ? SaveTapeText(*file, *text, error) : tapeStore_(*text, error);
  if (kept) {
    tapeProblem_.clear();
  } else {
    tapeProblem_ = (file ? file->string() + ": " : std::string()) + error;
    // Tried again at the next save.
    const auto lock = Lock();
    tapeSaved_ = 0;
  }
}

// --- undo ------------------------------------------------------------------

Update Session::RestoreMachine(const MachineSnapshot& to, std::string_view tapeKeys) {
  MachineState& m = machine_;
  const int layoutBefore = m.Mode.LayoutIndex;
  RestoreSnapshot(m, to);
  NoteActivity();
  tapeKeys_.clear();
  tape_.Add({std::string(tapeKeys), XAsDisplayed(m), RecallValue(m)});
  platform_.TakeRebuildRequest();
  // A turn taken back turns the face back; brightness and the stack
  // window need the face built again.
  const bool turned = m.Mode.LayoutIndex != layoutBefore && m.Work.LayoutType == layoutBefore;
  if (turned && (m.Mode.LayoutIndex == kLayoutPortrait || m.Mode.LayoutIndex == kLayoutTurned ||
                 m.Mode.LayoutIndex == kLayoutTurnedBack)) {
    ShowLayout(m.Mode.LayoutIndex);
  } else {
    RelayoutFace();
  }
  return WholePaint();
}

Update Session::DoUndo() {
  MachineState& m = machine_;
  if (IsBusy(m) || m.Press.pressed || m.Work.DisplayHeld) return {};
  std::optional<MachineSnapshot> to = undo_.Undo(TakeSnapshot(m));
  if (!to) return {};
  return RestoreMachine(*to, kKeysOfUndo);
}

Update Session::DoRedo() {
  MachineState& m = machine_;
  if (IsBusy(m) || m.Press.pressed || m.Work.DisplayHeld) return {};
  std::optional<MachineSnapshot> to = undo_.Redo(TakeSnapshot(m));
  if (!to) return {};
  return RestoreMachine(*to, kKeysOfRedo);
}

Update Session::Undo() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  lineNote_.reset();
  return DoUndo();
}

Update Session::Redo() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  lineNote_.reset();
  return DoRedo();
}

bool Session::CanUndo() {
  const auto lock = Lock();
  return undo_.CanUndo() && !IsBusy(machine_);
}

bool Session::CanRedo() {
  const auto lock = Lock();
  return undo_.CanRedo() && !IsBusy(machine_);
}

// --- the message line, copy and paste --------------------------------------

std::optional<MessageInWords> Session::MessageLine() {
  const auto lock = Lock();
  if (lineNote_) return lineNote_;
  return DisplayedMessage(machine_);
}

Update Session::ExplainRpn(const PcKey& key) {
  const bool algebraic = !key.ctrl && (key.name == "=" || key.name == "(" || key.name == ")");
  if (!algebraic || rpnExplained_) return {};
  rpnExplained_ = true;
  lineNote_ = HowRpnWorks();
  return {};
}

Update Session::DoCopyNumber() {
  MachineSnapshot before = TakeSnapshot(machine_);
  if (!CopyXAsShown(machine_)) return {};
  NoteStep(std::move(before));
  return DrawScreen();
}

Update Session::DoPasteText(std::string_view text) {
  MachineState& m = machine_;
  NoteActivity();
  MachineSnapshot before = TakeSnapshot(m);
  const std::optional<std::string> number = ReadPastedNumber(text, DecimalMarkShown(m));
  switch (PasteHonestly(m, text)) {
    case PasteOutcome::NotNow:
      return {};
    case PasteOutcome::NotANumber:
      lineNote_ = PasteRefused(text, DecimalMarkShown(m));
      return {};
    case PasteOutcome::Pasted:
      break;
  }
  lineNote_.reset();
  NoteStep(std::move(before));
  if (number) tapeKeys_.push_back(*number);
  return DrawScreen();
}

Update Session::CopyNumber() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  lineNote_.reset();
  return DoCopyNumber();
}

Update Session::PasteNumber() {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  const std::optional<std::string> text = platform_.ClipboardText();
  if (!text) return {};
  return DoPasteText(*text);
}

Update Session::PasteText(std::string_view text) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  return DoPasteText(text);
}

// --- the stack and the settings --------------------------------------------

std::vector<StackLine> Session::StackLines() {
  const auto lock = Lock();
  return StackInView(machine_);
}

std::vector<StackLine> Session::RegisterLines() {
  const auto lock = Lock();
  return RegistersInView(machine_);
}

std::vector<std::vector<std::string>> Session::MatrixCells(int matrix) {
  const auto lock = Lock();
  return MatrixInView(machine_, matrix);
}

void Session::CopyStack() {
  const auto lock = Lock();
  platform_.SetClipboardText(StackAsText(machine_));
}

void Session::CopyMatrix(int matrix) {
  const auto lock = Lock();
  platform_.SetClipboardText(MatrixAsText(machine_, matrix));
}

FaceSettings Session::Settings() {
  const auto lock = Lock();
  const MachineState& m = machine_;
  FaceSettings s;
  s.decimalComma = m.Mode.SeparatorSwap != 0;
  s.stackWindow = m.Mode.StackWindowShown != 0;
  s.brightness = m.Mode.BrightnessOffset;
  s.layout = m.Work.LayoutType;
  s.canTurn = m.Work.LayoutType == kLayoutPortrait || m.Work.LayoutType == kLayoutTurned ||
              m.Work.LayoutType == kLayoutTurnedBack;
  std::copy(std::begin(m.Mode.DisplayColours), std::end(m.Mode.DisplayColours), s.colours.begin());
  return s;
}

Update Session::ChangeSetting(const std::function<void(MachineState&)>& change) {
  const auto lock = Lock();
  const PublishAtEnd publish{*this};
  MachineState& m = machine_;
  // A setting waits while a run owns the machine, as the keys do.
  if (IsBusy(m) || m.Work.DisplayHeld) return {};
  lineNote_.reset();
  NoteActivity();
  MachineSnapshot before = TakeSnapshot(m);
  const int layout = m.Work.LayoutType;
  change(m);
  NoteStep(std::move(before));
  const bool rebuild = platform_.TakeRebuildRequest();
  if (m.Work.LayoutType != layout) {
    ShowLayout(m.Work.LayoutType);
    return WholePaint();
  }
  if (rebuild) RelayoutFace();
  return WholePaint();
}

Update Session::SetDecimalComma(bool comma) {
  return ChangeSetting([comma](MachineState& m) {
    m.Mode.SeparatorSwap = comma ? 1 : 0;
    Redisplay(m);
  });
}

Update Session::SetStackWindow(bool shown) {
  return ChangeSetting([shown](MachineState& m) {
    if ((m.Mode.StackWindowShown != 0) == shown) return;
    m.Mode.StackWindowShown = shown ? 1 : 0;
    m.platform->RebuildFace();
    Redisplay(m);
  });
}

Update Session::SetBrightness(int offset) {
  return ChangeSetting([offset](MachineState& m) {
    constexpr int kStep = 10;
    constexpr int kLimit = 30;
    const int stepped = std::clamp((offset / kStep) * kStep, -kLimit, kLimit);
    if (m.Mode.BrightnessOffset == stepped) return;
    m.Mode.BrightnessOffset = stepped;
    m.platform->RebuildFace();
  });
}

Update Session::TurnFace() {
  return ChangeSetting([](MachineState& m) { RotateLayout(m); });
}

Update Session::SetDisplayColours(const std::array<std::int32_t, kDisplayColourCount>& colours) {
  return ChangeSetting([&colours](MachineState& m) {
    for (int k = 0; k < kDisplayColourCount; ++k) {
      m.Mode.DisplayColours[k] = colours[k] & 0xFFFFFF;
    }
  });
}

Update Session::ResetCalculator(bool confirmed) {
  if (!confirmed) return {};
  return ChangeSetting([](MachineState& m) {
    TerminateEntry(m);
    ResetMachine(m);
    ShowError(m, kMessageReset);
  });
}

}  // namespace quillix
