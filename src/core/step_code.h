#pragma once

#include <cstdint>

namespace quillix {

struct DecodedStep {
  int prefix = 0;
  int column = 0;
  int row = 0;
  int shift = 0;
  int dot = 0;
};

// A program step packed as shift x 10000 + row x 1000 + column x 100 +
// prefix + 50 x dot.
std::int32_t EncodeStep(int prefix, int column, int row, int shift, int dot);
DecodedStep DecodeStep(std::int32_t code);

// The step code of LBL n (n = 0-9, with dot for .0-.9) and of LBL A-E.
std::int32_t DigitLabelCode(int digit, int dot);
std::int32_t LetterLabelCode(int letter);

}  // namespace quillix
