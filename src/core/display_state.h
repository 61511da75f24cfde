#pragma once

// The text model of the display: what the shell paints, plus the buffers of
// the number being keyed.

#include <string>

namespace quillix {

struct DisplayState {
  std::string Text;          // mantissa with sign, message, descriptor or program line
  std::string ExponentText;  // empty when no exponent is shown
  std::string EntryText;     // mantissa being keyed, digits and at most one '.'
  bool MantissaNegative = false;
  bool ExponentNegative = false;
};

}  // namespace quillix
