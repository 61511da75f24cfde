#pragma once

// BitCast: the bits of one trivially copyable value read as another type of
// the same size. It is std::bit_cast where the standard library has it; some
// libraries (the one the browser build links) lack it, and the compiler's
// builtin does the same work there.

#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace quillix {

template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace quillix
