#include "shell/keyboard_map.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "core/keytable.h"
#include "core/listing.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "keys/clipboard.h"
#include "keys/keys.h"
#include "keys/machine.h"
#include "keys/program_listing.h"

namespace quillix {
namespace {

// Letters follow the key's name where they can (s SIN, o COS, t TAN, e EEX,
// c CHS, q square root, x eˣ, y yˣ, i inverse); ON needs Ctrl (Ctrl+O) so
// that no stray letter ends the calculator. Ctrl+Q is the desktop's Quit,
// a command of the window, not the face's ON.
constexpr KeyboardBinding kKeyboard[] = {
    {"0", DigitCell(0)},            // 0
    {"1", DigitCell(1)},            // 1
    {"2", DigitCell(2)},            // 2
    {"3", DigitCell(3)},            // 3
    {"4", DigitCell(4)},            // 4
    {"5", DigitCell(5)},            // 5
    {"6", DigitCell(6)},            // 6
    {"7", DigitCell(7)},            // 7
    {"8", DigitCell(8)},            // 8
    {"9", DigitCell(9)},            // 9
    {".", kPointCell},              // .
    {",", kPointCell},              // .
    {"+", kAddCell},                // +
    {"-", kSubtractCell},           // −
    {"*", kMultiplyCell},           // ×
    {"/", kDivideCell},             // ÷
    {"Enter", kEnterCell},          // ENTER
    {"Backspace", kBackArrowCell},  // ←
    {"f", kFCell},                  // f
    {"g", kGCell},                  // g
    {"q", {9, 0}},                  // √x
    {"x", {8, 0}},                  // eˣ
    {"w", {7, 0}},                  // 10ˣ
    {"y", {6, 0}},                  // yˣ
    {"i", {5, 0}},                  // 1/x
    {"c", {4, 0}},                  // CHS
    {"z", {9, 1}},                  // SST
    {"j", {8, 1}},                  // GTO
    {"s", {7, 1}},                  // SIN
    {"o", {6, 1}},                  // COS
    {"t", {5, 1}},                  // TAN
    {"e", {4, 1}},                  // EEX
    {"r", {9, 2}},                  // R/S
    {"Space", {9, 2}},              // R/S
    {"b", {8, 2}},                  // GSB
    {"d", {7, 2}},                  // R↓
    {"v", {6, 2}},                  // x≷y
    {"Ctrl+O", kOnCell},            // ON
    {"m", {6, 3}},                  // STO
    {"l", kRclCell},                // RCL
    {"a", {1, 3}},                  // Σ+
    {"n", {10, 0}},                 // Φ(x)
    {"k", {10, 1}},                 // MEM
};

// Ctrl+C and Ctrl+V are STO g ← and RCL g ← on X; with Shift they carry the
// program as a listing.
constexpr CommandBinding kCommands[] = {
    {"Ctrl+C", WindowCommand::Copy},
    {"Ctrl+V", WindowCommand::Paste},
    {"Ctrl+Shift+C", WindowCommand::CopyProgram},
    {"Ctrl+Shift+V", WindowCommand::PasteProgram},
    {"Ctrl++", WindowCommand::ZoomIn},
    {"Ctrl+=", WindowCommand::ZoomIn},
    {"Ctrl+-", WindowCommand::ZoomOut},
    {"Ctrl+0", WindowCommand::ZoomReset},
    {"Ctrl+R", WindowCommand::Turn},
    {"F1", WindowCommand::Help},
    {"Ctrl+Q", WindowCommand::Quit},
};

// The chord a key makes, written as the tables write it.
std::string ChordOf(const PcKey& key) {
  if (!key.ctrl) return std::string(key.name);
  std::string chord = "Ctrl+";
  for (char c : key.name) chord += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return chord;
}

// ON cancels a message, a run or a pending prefix; with nothing pending it
// closes the calculator, and after RCL g it is a special keystroke.
bool OnWouldOnlyCancel(const MachineState& m) {
  if (m.Mode.EntryState == kMessageShown) return true;
  if (m.Work.ProgramMode) return false;
  if (IsBusy(m)) return true;
  const int prefix = m.Mode.PrefixState;
  return prefix != kNoPrefix && prefix != kPrefixExponent && prefix != kPrefixRclG;
}

bool ClipboardKeysAllowed(const MachineState& m) {
  return !m.Work.ProgramMode && !IsBusy(m) && m.Mode.EntryState != kMessageShown;
}

}  // namespace

std::span<const KeyboardBinding> KeyboardBindings() {
  return kKeyboard;
}

std::span<const CommandBinding> CommandBindings() {
  return kCommands;
}

KeyAction ActionOf(const PcKey& key, const MachineState& m) {
  if (key.name == "Escape" && !key.ctrl) {
    if (OnWouldOnlyCancel(m)) return {kOnCell, std::nullopt};
    return {};
  }
  // Shift counts only where a chord is written with it; elsewhere it is the
  // Shift that some keyboards need for the key's character (Ctrl++).
  if (key.ctrl && key.shift) {
    const std::string shifted = "Ctrl+Shift+" + ChordOf(key).substr(5);
    for (const CommandBinding& binding : kCommands) {
      if (binding.chord == shifted) return {std::nullopt, binding.command};
    }
  }
  const std::string chord = ChordOf(key);
  for (const KeyboardBinding& binding : kKeyboard) {
    if (binding.chord == chord) return {binding.cell, std::nullopt};
  }
  for (const CommandBinding& binding : kCommands) {
    if (binding.chord == chord) return {std::nullopt, binding.command};
  }
  return {};
}

void CopyToDesktop(MachineState& m) {
  if (!ClipboardKeysAllowed(m)) return;
  SetPrefix(m, kNoPrefix);
  CopyXKey(m);
}

void PasteFromDesktop(MachineState& m) {
  if (!ClipboardKeysAllowed(m)) return;
  SetPrefix(m, kNoPrefix);
  PasteX(m);
}

void CopyProgramToDesktop(MachineState& m) {
  m.platform->SetClipboardText(ProgramListing(m));
}

void PasteProgramFromDesktop(MachineState& m) {
  if (!m.Work.ProgramMode || IsBusy(m)) return;
  const std::optional<std::string> text = m.platform->ClipboardText();
  if (!text) return;
  std::vector<std::int32_t> steps;
  ListingProblem problem;
  if (ReadListing(*text, ProgramRoom(m), steps, problem)) {
    SetPrefix(m, kNoPrefix);
    InsertListedSteps(m, steps);
    ShowCurrentLine(m);
    return;
  }
  // Read without the bound of the room left: a listing that reads then only
  // lacks room, as a step keyed into full memory does.
  std::vector<std::int32_t> unbounded;
  const bool lacksRoom = ReadListing(*text, kMaxSteps, unbounded, problem);
  ShowError(m, lacksRoom ? kErrorLabel : kMessageReset);
}

}  // namespace quillix
