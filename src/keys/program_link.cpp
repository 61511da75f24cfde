#include "keys/program_link.h"

#include <array>
#include <cstdint>

namespace quillix {
namespace {

constexpr std::string_view kProgramKey = "program=";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Far more than 999 listed lines need, as for a listing read from a file.
constexpr std::size_t kLargestListing = 1 << 20;

// The six bits of a base64url character; -1 for any other character.
int SextetOf(char c) {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
      t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return t;
  }();
  return table[static_cast<unsigned char>(c)];
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int more = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// The bytes of base64url text without padding; nothing for a character out
// of the alphabet or a length no encoding gives.
std::optional<std::string> DecodeBase64Url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const int sextet = SextetOf(c);
    if (sextet < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // The bits left over after the last byte are zero in a canonical encoding.
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return out;
}

// The value of the fragment's "program" field: the part after "#" (or the
// whole text when it is the fragment alone), its fields split at "&".
std::optional<std::string_view> ProgramField(std::string_view link) {
  const std::size_t hash = link.find('#');
  std::string_view fragment = hash == std::string_view::npos ? link : link.substr(hash + 1);
  while (!fragment.empty()) {
    const std::size_t end = fragment.find('&');
    const std::string_view field = fragment.substr(0, end);
    if (field.starts_with(kProgramKey)) return field.substr(kProgramKey.size());
    if (end == std::string_view::npos) break;
    fragment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string ProgramLinkFragment(std::string_view listing) {
  std::string out(kProgramKey);
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : listing) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += kAlphabet[(bits >> held) & 0x3F];
    }
  }
  if (held > 0) out += kAlphabet[(bits << (6 - held)) & 0x3F];
  return out;
}

bool IsProgramLink(std::string_view text) {
  const std::size_t scheme = text.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  for (char c : text.substr(0, scheme)) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return text.find('#') != std::string_view::npos && ProgramField(text).has_value();
}

std::optional<std::string> ListingOfProgramLink(std::string_view link, std::string& error) {
  const std::optional<std::string_view> field = ProgramField(link);
  if (!field) {
    error = "the link carries no program (no \"#program=\" in it)";
    return std::nullopt;
  }
  // Some mail programs and chats keep the padding other encoders add.
  std::string_view encoded = *field;
  while (encoded.ends_with('=')) encoded.remove_suffix(1);
  if (encoded.empty()) {
    error = "the link's program is empty";
    return std::nullopt;
  }
  if (encoded.size() / 4 * 3 > kLargestListing) {
    error = "the link's program is larger than any listing";
    return std::nullopt;
  }
  std::optional<std::string> text = DecodeBase64Url(encoded);
  if (!text) {
    error = "the link's program is not base64url text (it may have been cut short or changed)";
    return std::nullopt;
  }
  if (!IsUtf8(*text)) {
    error = "the link's program is not UTF-8 text";
    return std::nullopt;
  }
  return text;
}

}  // namespace quillix
