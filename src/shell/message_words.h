#pragma once

// Messages in words: what each message of the display means and what to do about it, for a
// line beside the face and for the accessible text; and the session's own notes (a paste
// refused, how RPN works) that the face has no message for.

#include <optional>
#include <string>
#include <string_view>

namespace quillix {

struct MachineState;

struct MessageInWords {
  std::string text;     // "ERROR 0", as the display shows it
  std::string meaning;  // what it means and what to do
  bool operator==(const MessageInWords&) const = default;
  // "ERROR 0 — improper mathematical operation: …"
  std::string Line() const;
};

// The meaning of a message slot; empty for the slots no message uses.
std::string_view MessageMeaning(int slot);
// The message the display shows now, in words; nothing while it shows a
// number or a program line.
std::optional<MessageInWords> DisplayedMessage(const MachineState& m);

// Said once when a PC key that belongs to algebraic calculators (=, the
// parentheses) is pressed.
MessageInWords HowRpnWorks();
// A paste whose text is not a number as the display writes one.
MessageInWords PasteRefused(std::string_view text, char decimalMark);

}  // namespace quillix
