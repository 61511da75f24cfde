#pragma once

// The one kind of value the machine holds, a complex number or a matrix descriptor, with the
// helpers that make and tell them apart.

#include <cstdint>

namespace quillix {

inline constexpr std::int32_t kTagNumber = 0;
inline constexpr std::int32_t kTagMatrix = 1;

// The record of every stack level, register and result. Its 24-byte layout is
// part of the state file, so the fields and their order are fixed.
struct Value {
  double re = 0.0;
  double im = 0.0;
  std::int32_t tag = kTagNumber;
  std::int32_t reserved = 0;
};
static_assert(sizeof(Value) == 24, "Value is a 24-byte file record");

inline Value MakeNumber(double re, double im = 0.0) {
  return Value{re, im, kTagNumber, 0};
}
inline Value MakeDescriptor(int matrix) {
  return Value{static_cast<double>(matrix), 0.0, kTagMatrix, 0};
}
inline bool IsDescriptor(const Value& v) {
  return v.tag == kTagMatrix;
}

}  // namespace quillix
