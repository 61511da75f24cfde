#pragma once

// Small helpers for the text of command lines, key names and messages: ASCII
// upper case, whole decimal integers, and text that is safe to show on a
// terminal. No locale plays a part.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillix {

inline std::string Upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// The whole text as a decimal int (a sign allowed); nothing for anything
// else, trailing characters and overflow included.
inline std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

namespace plain_text_detail {

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not
// one (a stray continuation byte, a sequence cut short, an overlong form).
inline std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 0;
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
  if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
  return length;
}

}  // namespace plain_text_detail

// Text from outside (a file, the clipboard, another user's lock) as it may
// be shown on a terminal: every control character (C0, DEL and the C1
// controls U+0080-U+009F, which terminals also obey) and every byte that is
// not UTF-8 becomes a blank, so that nothing quoted can move the cursor,
// clear the screen or retitle the window. When the text is longer than
// `limit` bytes it is cut there, at a character's end, and "..." follows.
inline std::string PrintableText(std::string_view text,
                                 std::size_t limit = std::string_view::npos) {
  std::string out;
  out.reserve(std::min(text.size(), limit));
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    std::size_t length = plain_text_detail::Utf8SequenceLength(rest);
    const unsigned char lead = static_cast<unsigned char>(rest[0]);
    const bool c1Control =
        length == 2 && lead == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0;
    const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
    if (out.size() + std::max<std::size_t>(length, 1) > limit) {
      out += "...";
      return out;
    }
    if (length == 0 || control || c1Control) {
      out += ' ';
      length = std::max<std::size_t>(length, 1);
    } else {
      out.append(rest.substr(0, length));
    }
    i += length;
  }
  return out;
}

}  // namespace quillix
