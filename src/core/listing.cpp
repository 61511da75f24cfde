/*
 * Builds the text of a program line from its number, its prefix's mnemonic and its key's label.
 * ListingLineText does the joining for both routes: StepListingLine decodes a bare code and
 * returns the text, while ShowCurrentLine reads the step at the pointer and goes through
 * FormatListingLine into the display. On the display route the dot travels through the machine's
 * DotFlag, not as an argument.
 */
#include "core/listing.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "core/keytable.h"
#include "core/prefix.h"
#include "core/program_memory.h"
#include "core/state.h"
#include "core/step_code.h"

namespace quillix {
namespace {

// Indexed by the Prefix value, so the order must follow that enum: entry 32 is LBL. Each text
// brings the colon that follows the line number.
constexpr std::string_view kListingPrefixTable[] = {
    ":    ",          ":    f",         ":    g",          ":    RCL",
    ":    STO",       ":    RCL  f",    ":    STO  f",     ":    RCL  g",
    ":    STO  g",    ":    ",          ":    GTO",        ":    f  FIX",
    ":    f  SCI",    ":    f  ENG",    ":    g  CF",      ":    g  SF",
    ":    ",          ":    f  HYP",    ":    f  x><",     ":    g  HYP\u00AD\u00B9",
    ":    f  DIM",    ":    f  MATRIX", ":    STO MATRIX", ":    RCL MATRIX",
    ":    RCL DIM",   ":    f  RESULT", ":    f  DSE",     ":    f  ISG",
    ":    g  F?",     ":    f  SOLVE",  ":    g  TEST",    ":    GSB",
    ":    f  LBL",    ":    STO +",     ":    STO −",      ":    STO ×",
    ":    STO ÷",     ":    RCL +",     ":    RCL −",      ":    RCL ×",
    ":    RCL ÷",     ":    ",          ":u   STO",        ":u   RCL",
    ":    f  INTGRL",
};
static_assert(std::size(kListingPrefixTable) == kPrefixStates, "one mnemonic per prefix state");

// A dotted operand lists after the prefixes that take one, and after TEST
// and LBL, whose "." shows as keyed.
bool ListsDot(int prefix) {
  return AcceptsDot(prefix) || prefix == kPrefixTest || prefix == kPrefixLabel;
}

std::string LineNumber(int line) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", line);
  return digits;
}

// A state file may hold a code no key makes; it lists without a label.
std::string_view StepLabel(const DecodedStep& s) {
  // The label array has three entries, so another shift would read outside it.
  const bool labelled = s.shift >= 0 && s.shift <= kGLabel;
  return labelled ? ListedLabel({s.column, s.row}, s.shift) : "";
}

}  // namespace

std::string_view ListingMnemonic(int prefix) {
  if (prefix < 0 || prefix >= kPrefixStates) return {};
  return kListingPrefixTable[prefix];
}

std::string ListingLineText(int line, int prefix, int dot, std::string_view label) {
  std::string text = LineNumber(line);
  if (line == 0) {
    text += ':';
  } else {
    text += ListingMnemonic(prefix);
    text += "  ";
    if (ListsDot(prefix) && dot == 1) text += '.';
    text += label;
  }
  return text;
}

std::string StepListingLine(int line, std::int32_t code) {
  const DecodedStep s = DecodeStep(code);
  return ListingLineText(line, s.prefix, s.dot, StepLabel(s));
}

void FormatListingLine(MachineState& m, int line, int prefix, std::string_view label) {
  m.Display.Text = ListingLineText(line, prefix, m.Work.DotFlag, label);
  m.Display.ExponentText.clear();
}

void ShowCurrentLine(MachineState& m) {
  // Reading the step also copies its dot into DotFlag, which FormatListingLine then uses, so this
  // call must come first.
  const DecodedStep s = ReadCurrentStep(m);
  FormatListingLine(m, m.Mode.CurrentLine, s.prefix, StepLabel(s));
}

}  // namespace quillix
