#pragma once

// Copying X to the clipboard and pasting a number from it (STO g <- and RCL g <-), with the
// reader of a number in text.

#include <string_view>

namespace quillix {

struct MachineState;

struct ParsedNumber {
  bool found = false;
  double mantissa = 0.0;  // signed
  int exponent = 0;
  int digits = 0;    // mantissa digits, a lone leading zero counted
  int decimals = 0;  // digits after the point
};

// Reads a number from the start of a text: blanks, sign, digits, one '.',
// an exponent introduced by E, e, D or d. A ',' ends the number.
ParsedNumber ParseNumberText(std::string_view text);

// STO g <-: X's real part onto the clipboard as "%.10G" text.
void CopyX(MachineState& m);
// RCL g <-: a number from the clipboard, keyed as if typed when it fits the
// keyboard's ten digits, else stored into X as a finished value. It ends a
// number being keyed only when the clipboard holds a number.
void PasteX(MachineState& m);
// What PasteX does with the clipboard's text, for a text from elsewhere.
void PasteNumberText(MachineState& m, std::string_view text);

}  // namespace quillix
