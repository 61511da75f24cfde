/*
 * Puts the display's current message into words and builds two notes that do not depend on the
 * machine's state. The message is recognised by its text: the display is compared with the text of
 * each slot, and the slot found then picks the meaning from a table in the same order. A message
 * text and its meaning therefore have to sit under the same slot number.
 */
#include "shell/message_words.h"

#include <iterator>

#include "base/status.h"
#include "core/display.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/state.h"

namespace quillix {
namespace {

// One meaning per message slot, in slot order; empty where no message is.
constexpr std::string_view kMeanings[kMessageSlots] = {
    // ERROR 0
    "improper mathematical operation: division by zero, a logarithm of zero or less, a root or "
    "power without a real result, an inverse sine or cosine beyond ±1, … The stack is as it "
    "was: press any key, then change X or Y.",
    // ERROR 1
    "a matrix where a number is needed, or a matrix operation that cannot be done (sizes that "
    "do not fit, a matrix that has no inverse). The stack is as it was: press any key, then put "
    "numbers or matrices of fitting sizes in X and Y.",
    // ERROR 2
    "improper statistics operation: too few data points (none or one), or all of them alike. "
    "Enter more points with Σ+.",
    // ERROR 3
    "no such register or matrix element: an index of 66 or more in RI, a letter out of range, "
    "(i) outside complex mode, or a row or column outside the matrix. Check RI, R0 and R1.",
    // ERROR 4
    "label or line not found, or program memory full. Key the label with f LBL first, or "
    "delete steps to make room.",
    // ERROR 5
    "more than seven subroutines wait to return: GSB nested too deep. Return with g RTN "
    "sooner.",
    // ERROR 6
    "a flag number above 9: the flags are 0 to 9.",
    // ERROR 7
    "SOLVE inside SOLVE, or an integral inside an integral, while a program runs. Only one of "
    "each can run at a time.",
    // ERROR 8
    "SOLVE found no root: the function keeps its sign or has no zero near the guesses. Try "
    "other guesses in X and Y.",
    "",
    // ERROR 10
    "insufficient memory: matrices too large (64 elements in all), or no room for another "
    "program step. Make matrices smaller or the program shorter.",
    // ERROR 11
    "improper matrix argument: a matrix descriptor is needed in X (or RI), but it holds a "
    "number. Recall a descriptor first, as RCL MATRIX A does.",
    "",
    "",
    // NULL
    "the key was held down too long: letting it go does nothing. Press it again, briefly.",
    // PR ERROR
    "the calculator's memory was reset (stack, registers, matrices, program and settings), or "
    "a program listing pasted could not be read. Press any key to go on.",
    // RUNNING
    "a program, SOLVE or an integral is running. Press any key to stop it.",
};
static_assert(std::size(kMeanings) == kMessageSlots, "one meaning per message slot");

// Gives the first slot whose text equals the display's. Slots without a text are passed over,
// since an empty display would otherwise match one of them.
std::optional<int> SlotShown(const MachineState& m) {
  for (int slot = 0; slot < kMessageSlots; ++slot) {
    if (!MessageText(slot).empty() && m.Display.Text == MessageText(slot)) return slot;
  }
  return std::nullopt;
}

}  // namespace

std::string MessageInWords::Line() const {
  return text + " — " + meaning;
}

std::string_view MessageMeaning(int slot) {
  // The range check lets a caller pass any int. The view returned points into constant text, so it
  // stays valid for the whole run.
  if (slot < 0 || slot >= kMessageSlots) return {};
  return kMeanings[slot];
}

std::optional<MessageInWords> DisplayedMessage(const MachineState& m) {
  // A hidden display is answered first, as RUNNING, without looking at Display.Text or at program
  // mode.
  if (DisplayHidden(m)) {
    return MessageInWords{std::string(MessageText(kMessageRunning)),
                          std::string(MessageMeaning(kMessageRunning))};
  }
  // A settled message, or NULL over a key held too long: the display's
  // text is then a slot's text (a number never is).
  const bool messageShown = m.Mode.EntryState == kMessageShown || m.Work.HoldExpired;
  // The text comparison runs only when one of these two states says a message may be up. In
  // program mode the answer is nothing, even with a message state set.
  if (!messageShown || m.Work.ProgramMode) return std::nullopt;
  const std::optional<int> slot = SlotShown(m);
  // HoldExpired or the entry state alone is not enough: if the display's text matches no slot,
  // there is no message to explain.
  if (!slot) return std::nullopt;
  return MessageInWords{std::string(MessageText(*slot)), std::string(MessageMeaning(*slot))};
}

// The second example carries on from the first: 2 + 3 leaves 5 on the stack while 4 is keyed, and
// × then makes 5 × 4 = 20.
MessageInWords HowRpnWorks() {
  return {"RPN",
          "this calculator has no = key and no parentheses: key the numbers first, then the "
          "operation. 2 ENTER 3 + gives 5; 2 ENTER 3 + 4 × gives 20. Results wait on the stack "
          "(X, Y, Z, T) for the next operation."};
}

// `decimalMark` is expected to be '.' or ','. It shapes both the description and the samples: with
// a point they read 1,234.5 and -2.5E-3, with a comma 1.234,5 and -2,5E-3.
MessageInWords PasteRefused(std::string_view text, char decimalMark) {
  std::string shown(text.substr(0, 40));
  if (text.size() > 40) shown += "…";
  // For these two marks this is the same choice of group mark that ReadPastedNumber makes, so both
  // samples in the note are numbers it accepts. A change to the rule there has to be made here as
  // well.
  const char other = decimalMark == '.' ? ',' : '.';
  return {"NOT A NUMBER",
          "the pasted text \"" + shown +
              "\" is not a number, so nothing was pasted and the stack is as it was. A number "
              "is a sign, digits with " +
              (decimalMark == '.' ? std::string("a point") : std::string("a comma")) +
              " as the decimal mark, groups of three digits parted by " +
              (other == '.' ? std::string("points") : std::string("commas")) +
              ", blanks or thin spaces, and an exponent: 1" + other + "234" + decimalMark +
              "5 or -2" + decimalMark + "5E-3."};
}

}  // namespace quillix
