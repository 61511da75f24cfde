#include "core/step_code.h"

#include "core/keytable.h"

namespace quillix {
namespace {

constexpr int kLabelPrefix = 32;

}  // namespace

std::int32_t EncodeStep(int prefix, int column, int row, int shift, int dot) {
  return shift * 10000 + row * 1000 + column * 100 + prefix + (dot == 1 ? 50 : 0);
}

DecodedStep DecodeStep(std::int32_t code) {
  DecodedStep s;
  const int low = code % 100;
  s.dot = low >= 50 ? 1 : 0;
  s.prefix = low >= 50 ? low - 50 : low;
  s.column = (code % 1000) / 100;
  s.row = (code % 10000) / 1000;
  s.shift = code / 10000;
  return s;
}

std::int32_t DigitLabelCode(int digit, int dot) {
  const KeyCellId c = DigitCell(digit);
  return EncodeStep(kLabelPrefix, c.column, c.row, 0, dot);
}

std::int32_t LetterLabelCode(int letter) {
  return EncodeStep(kLabelPrefix, 9 - letter, 0, 1, 0);
}

}  // namespace quillix
