#include "shell/keyboard_map.h"

#include <array>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

#include "core/keytable.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "keys/machine.h"

namespace quillix {
namespace {

// Each key's chord, in the keys' order (core/key.h). Letters follow the
// key's name where they can (s SIN, o COS, t TAN, e EEX, c CHS, q square
// root, x eˣ, y yˣ, i inverse); ON needs Ctrl (Ctrl+O) so that no stray
// letter ends the calculator. Ctrl+Q is the desktop's Quit, a command of the
// window, not the face's ON.
constexpr KeyArray<std::string_view> kChords = KeyTable<std::string_view>({
    {Key::Divide, "/"},    {Key::Multiply, "*"},
    {Key::Subtract, "-"},  {Key::Add, "+"},
    {Key::Nine, "9"},      {Key::Six, "6"},
    {Key::Three, "3"},     {Key::SigmaPlus, "a"},
    {Key::Eight, "8"},     {Key::Five, "5"},
    {Key::Two, "2"},       {Key::Point, "."},
    {Key::Seven, "7"},     {Key::Four, "4"},
    {Key::One, "1"},       {Key::Zero, "0"},
    {Key::Chs, "c"},       {Key::Eex, "e"},
    {Key::Enter, "Enter"}, {Key::Reciprocal, "i"},
    {Key::Tan, "t"},       {Key::BackArrow, "Backspace"},
    {Key::Rcl, "l"},       {Key::Power, "y"},
    {Key::Cos, "o"},       {Key::Exchange, "v"},
    {Key::Sto, "m"},       {Key::CommonExp, "w"},
    {Key::Sin, "s"},       {Key::RollDown, "d"},
    {Key::G, "g"},         {Key::Exp, "x"},
    {Key::Gto, "j"},       {Key::Gsb, "b"},
    {Key::F, "f"},         {Key::Sqrt, "q"},
    {Key::Sst, "z"},       {Key::RunStop, "r"},
    {Key::On, "Ctrl+O"},   {Key::Normal, "n"},
    {Key::Memory, "k"},
});

constexpr bool EveryKeyHasAChord() {
  for (std::string_view chord : kChords) {
    if (chord.empty()) return false;
  }
  return true;
}
static_assert(EveryKeyHasAChord(), "every key has a chord");

// The keys with a second chord: the decimal comma, and the space bar.
constexpr KeyboardBinding kSecondChords[] = {{",", Key::Point}, {"Space", Key::RunStop}};

constexpr std::array<KeyboardBinding, kKeyCount + std::size(kSecondChords)> BuildKeyboard() {
  std::array<KeyboardBinding, kKeyCount + std::size(kSecondChords)> bindings{};
  for (int i = 0; i < kKeyCount; ++i) bindings[i] = {kChords.values[i], static_cast<Key>(i)};
  for (std::size_t i = 0; i < std::size(kSecondChords); ++i) {
    bindings[kKeyCount + i] = kSecondChords[i];
  }
  return bindings;
}
constexpr auto kKeyboard = BuildKeyboard();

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
    {"Ctrl+Z", WindowCommand::Undo},
    {"Ctrl+Shift+Z", WindowCommand::Redo},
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
    if (binding.chord == chord) return {CellOf(binding.key), std::nullopt};
  }
  for (const CommandBinding& binding : kCommands) {
    if (binding.chord == chord) return {std::nullopt, binding.command};
  }
  return {};
}

}  // namespace quillix
