#pragma once

#include <string>

namespace quillix {

// The text model of the display: what the shell paints, plus the buffers of
// the number being keyed.
struct DisplayState {
  int TextX = 0, TextY = 0;
  int ExponentX = 0, ExponentY = 0;
  int RectLeft = 0, RectTop = 0, RectRight = 0, RectBottom = 0;
  bool Dirty = false;
  std::string Text;          // mantissa with sign, message, descriptor or program line
  std::string ExponentText;  // empty when no exponent is shown
  std::string EntryText;     // mantissa being keyed, digits and at most one '.'
  bool MantissaNegative = false;
  bool ExponentNegative = false;
};

}  // namespace quillix
