// The text of a number in FIX, SCI or ENG with either separator setting; knows
// nothing of the machine, its matrices or the number being keyed.
#pragma once

#include <cstdint>
#include <string>

namespace quillix {

// DisplayMode words.
inline constexpr std::int32_t kModeSci = 0;
inline constexpr std::int32_t kModeFix = 1;
inline constexpr std::int32_t kModeEng = 2;

struct DisplayFormat {
  int mode = kModeFix;  // kModeSci, kModeFix or kModeEng
  int digits = 4;       // 0-9
  int separatorSwap = 0;
};

struct FormattedText {
  std::string text;
  std::string exponent;
};

char DecimalPointChar(int separatorSwap);
char GroupingChar(int separatorSwap);

// Inserts the grouping character every three integer digits from the right.
std::string GroupIntegerDigits(const std::string& digits, char grouping);

// The number re as the display shows it in the given format.
FormattedText FormatNumber(double re, const DisplayFormat& format);

}  // namespace quillix
