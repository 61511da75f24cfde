/*
 * Keeps the list of entries and turns it into text, CSV and the tape file's bytes, and such bytes
 * back into entries. Add cleans and bounds each field; EncodeTapeFile and Replace rely on that, as
 * neither checks a field. On the way back LoadTapeFile reads a bounded part of the file and
 * DecodeTapeFile drops the lines that break the rules, so its result can go to Replace as it is.
 * Tape does no file work itself: its caller passes the entries on.
 */
#include "shell/tape.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/durable_file.h"

namespace quillix {
namespace {

constexpr std::string_view kFileHeader = "# quillix tape 1";
constexpr std::size_t kKeysColumn = 24;
// Every entry fits a line of both fields and a tab; a file longer than all
// of them together is not read past that.
constexpr std::size_t kLargestFile =
    kFileHeader.size() + 1 + kTapeEntries * (3 * kTapeFieldBytes + 3);

// Counts the bytes that do not continue a character (10xxxxxx), so a two-byte character counts
// once.
std::size_t CodePoints(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Well-formed UTF-8 without control characters: what an entry may hold.
bool PlainUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The bounds of the second byte, narrowed after four lead bytes: E0 and F0 to refuse overlong
    // forms (E0 80 80), ED to refuse surrogates (ED A0 80 would be U+D800), F4 to stop at
    // U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) return false;
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length is tested first: it keeps byte(i + 1) inside the text when the last character is
    // cut short.
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

// Cut to the field's bound without splitting a character.
std::string Bounded(std::string s) {
  if (s.size() <= kTapeFieldBytes) return s;
  // s[end] is the first byte cut off; while it continues a character, the cut moves back towards
  // that character's lead byte. A two-byte character at 239 and 240 goes whole, and 239 bytes
  // stay.
  std::size_t end = kTapeFieldBytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

// Tabs and line ends would break the file's lines; nothing the calculator
// writes holds them, but a field is cleaned before it is kept.
std::string Cleaned(std::string s) {
  for (char& c : s) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return Bounded(std::move(s));
}

// What "%.10G" writes: a sign, digits, one point, an exponent.
bool IsPlainNumber(std::string_view s) {
  if (s.empty() || s.size() > 24) return false;
  // Looks at the characters, not at their order: INF and NAN fail, 1.5E+20 passes.
  return s.find_first_not_of("+-0123456789.E") == std::string_view::npos &&
         s.find_first_of("0123456789") != std::string_view::npos;
}

std::string CsvField(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // A quote inside the field is doubled, so that it does not end the field.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

void Tape::Add(TapeEntry entry) {
  entry.keys = Cleaned(std::move(entry.keys));
  entry.result = Cleaned(std::move(entry.result));
  entry.value = Cleaned(std::move(entry.value));
  entries_.push_back(std::move(entry));
  while (entries_.size() > kTapeEntries) entries_.pop_front();
  ++version_;
}

void Tape::Clear() {
  entries_.clear();
  ++version_;
}

// Takes the entries without Add's cleaning. The version moves here too, so a tape just loaded
// counts as changed.
void Tape::Replace(std::vector<TapeEntry> entries) {
  entries_.clear();
  for (TapeEntry& e : entries) entries_.push_back(std::move(e));
  while (entries_.size() > kTapeEntries) entries_.pop_front();
  ++version_;
}

std::string TapeLine(const TapeEntry& e) {
  std::string line = e.keys;
  const std::size_t width = CodePoints(line);
  // At least one blank parts the fields: "RCL .1", 6 characters, gets 18, and keys of 24 or more
  // get one.
  line.append(width < kKeysColumn ? kKeysColumn - width : 1, ' ');
  return line + e.result;
}

std::string TapeAsText(const std::deque<TapeEntry>& entries) {
  std::string text;
  for (const TapeEntry& e : entries) text += TapeLine(e) + "\n";
  return text;
}

std::string TapeAsCsv(const std::deque<TapeEntry>& entries) {
  std::string text = "keys,x,value\r\n";
  for (const TapeEntry& e : entries) {
    text += CsvField(e.keys) + "," + CsvField(e.result) + "," + CsvField(e.value) + "\r\n";
  }
  return text;
}

std::string EncodeTapeFile(const std::deque<TapeEntry>& entries) {
  std::string bytes(kFileHeader);
  bytes += "\n";
  for (const TapeEntry& e : entries) bytes += e.keys + "\t" + e.result + "\t" + e.value + "\n";
  return bytes;
}

std::vector<TapeEntry> DecodeTapeFile(std::string_view bytes) {
  std::vector<TapeEntry> entries;
  const std::size_t firstEnd = bytes.find('\n');
  if (firstEnd == std::string_view::npos || bytes.substr(0, firstEnd) != kFileHeader) {
    return entries;
  }
  std::string_view rest = bytes.substr(firstEnd + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A last line without its end was cut short by whatever wrote it.
    if (end == std::string_view::npos) break;
    const std::string_view line = rest.substr(0, end);
    // Moved on before the checks, so that a skipped line is not met again.
    rest.remove_prefix(end + 1);
    const std::size_t tab = line.find('\t');
    const std::size_t second = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view keys = line.substr(0, tab);
    // With "3 +", "5.0000" and "5" the tabs are at 3 and 10, and the result is the 10 - 3 - 1 = 6
    // bytes from 4. The value takes the rest of the line, so a third tab lands in it and PlainUtf8
    // refuses the line.
    const std::string_view result = line.substr(tab + 1, second - tab - 1);
    const std::string_view value = line.substr(second + 1);
    const bool fits = keys.size() <= kTapeFieldBytes && result.size() <= kTapeFieldBytes &&
                      value.size() <= kTapeFieldBytes;
    if (!fits || !PlainUtf8(keys) || !PlainUtf8(result) || !PlainUtf8(value)) continue;
    if (!value.empty() && !IsPlainNumber(value)) continue;
    entries.push_back({std::string(keys), std::string(result), std::string(value)});
  }
  // Counted once the bad lines are gone; of 1005 entries the first 5 go.
  if (entries.size() > kTapeEntries) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kTapeEntries));
  }
  return entries;
}

std::filesystem::path TapeFileBeside(const std::filesystem::path& stateFile) {
  // Beside the file a symbolic link leads to, as its lock is: the state
  // reached through either name has one tape.
  std::error_code error;
  std::filesystem::path tape = std::filesystem::weakly_canonical(stateFile, error);
  if (error) tape = stateFile;
  tape += ".tape";
  return tape;
}

bool LoadTapeFile(const std::filesystem::path& file, std::vector<TapeEntry>& entries,
                  std::string& error) {
  entries.clear();
  // The bound is 16 + 1 + 1000 * 723 = 723017 bytes. Where it cuts a longer file inside a line,
  // DecodeTapeFile drops the piece.
  const FileStart start = ReadFileStart(file, kLargestFile);
  if (start.outcome == ReadOutcome::Missing) return true;
  if (start.outcome == ReadOutcome::Unreadable) {
    error = start.error;
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(start.bytes.data()),
                              start.bytes.size());
  entries = DecodeTapeFile(text);
  return true;
}

// Writes the text as given; for a tape file the caller encodes the entries first.
bool SaveTapeText(const std::filesystem::path& file, std::string_view text, std::string& error) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  return ReplaceFile(file, bytes, error);
}

}  // namespace quillix
