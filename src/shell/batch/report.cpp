/*
 * Builds the JSON text batch mode prints, reading the machine state and changing nothing in it.
 * Small helpers turn a number, a string, a value or a matrix into a finished JSON fragment, and
 * ListJson joins fragments into an array. MachineJson writes these pieces into one stream in a
 * fixed order, placing the commas between members itself. Text from the display, the message and
 * the clipboard goes through Quoted, which escapes it byte by byte with the help of
 * Utf8SequenceLength.
 */
#include "shell/batch/report.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/display.h"
#include "core/state.h"
#include "shell/face/screen.h"
#include "shell/message_words.h"

namespace quillix {
namespace {

// Seventeen significant digits are enough for a reader to get the same double back, at the price
// of 0.1 printing as 0.10000000000000001. The longest finite result, such as
// -1.7976931348623157e+308, has 24 characters, so the buffer has room.
std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// The length of the well-formed UTF-8 sequence at the start of `s`, 0 when
// it is not one (a stray byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view s) {
  // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. The first
  // byte is read before the size is checked, so `s` must not be empty; Quoted's loop sees to that.
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // The range allowed for the second byte. Some lead bytes narrow it below; later bytes are held
  // to the full 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong two-byte forms, so they fall through to the refusal.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would be an overlong form, and ED A0 80 would be the surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 80 would begin an overlong form, while the last code point, U+10FFFF, is F4 8F BF BF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A JSON string: what is not UTF-8 (a clipboard may hold anything) becomes
// U+FFFD, so that the output is always valid JSON.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.front());
    const std::size_t length = Utf8SequenceLength(s);
    // One byte is dropped, not the length its lead promised, so that reading picks up again at the
    // next good character: E2 82 41 gives two U+FFFD and then A.
    if (length == 0) {
      out += "\\ufffd";
      s.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      out += s.substr(0, length);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
    s.remove_prefix(length);
  }
  return out + "\"";
}

std::string ValueJson(const Value& v) {
  return "[" + Number(v.re) + ", " + Number(v.im) + ", " + std::to_string(v.tag) + "]";
}

// `each` must return finished JSON, as its text goes in unescaped. An empty list gives [].
template <typename T, typename F>
std::string ListJson(const T& items, F each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    first = false;
    out += each(item);
  }
  return out + "]";
}

// The first rows * cols elements are given in the order they are stored, six for a 2 by 3 matrix;
// a matrix with no rows or columns gives an empty list.
std::string MatrixJson(const MatrixBlock& b) {
  std::vector<double> elements(b.elements, b.elements + b.rows * b.cols);
  return "{\"rows\": " + std::to_string(b.rows) + ", \"cols\": " + std::to_string(b.cols) +
         ", \"decomposed\": " + std::to_string(b.decomposed) +
         ", \"elements\": " + ListJson(elements, Number) + "}";
}

// A state other than the two tested is reported as computed; the two name functions below likewise
// fall back to FIX and DEG.
const char* EntryStateName(int state) {
  if (state == kKeying) return "keying";
  if (state == kMessageShown) return "message";
  return "computed";
}

const char* DisplayModeName(int mode) {
  if (mode == kModeSci) return "SCI";
  if (mode == kModeEng) return "ENG";
  return "FIX";
}

const char* AngleName(int angle) {
  if (angle == kAngleRad) return "RAD";
  if (angle == kAngleGrad) return "GRAD";
  return "DEG";
}

}  // namespace

std::string AnnunciatorsJson(const MachineState& m) {
  return ListJson(AnnunciatorsShown(m), [](const std::string& s) { return Quoted(s); });
}

// A missing clipboard prints as null and an empty one as "", so a reader can tell them apart.
// Without a screen or a message, that member is left out altogether.
std::string MachineJson(const MachineState& m, const std::optional<std::string>& clipboard,
                        const Screen* screen, const MessageInWords* message) {
  const ModeBlock& b = m.Mode;
  // Values and matrix elements enter the stream as text from Number; streamed as doubles they
  // would be cut to six digits.
  std::ostringstream j;
  j << "{\"display\": " << Quoted(DisplayLine(m)) << ", \"text\": " << Quoted(m.Display.Text)
    << ", \"exponent\": " << Quoted(m.Display.ExponentText) << ",\n";
  j << " \"stack\": {\"x\": " << ValueJson(m.X) << ", \"y\": " << ValueJson(m.Y)
    << ", \"z\": " << ValueJson(m.Z) << ", \"t\": " << ValueJson(m.T)
    << ", \"lastx\": " << ValueJson(m.LastX) << "},\n";
  j << " \"registers\": " << ListJson(m.Registers, ValueJson) << ",\n";
  j << " \"matrices\": {";
  // The index is the letter's distance from A, here and in result_matrix, so 2 is written as C.
  for (int k = 0; k < kMatrixCount; ++k) {
    j << (k ? ", " : "") << '"' << static_cast<char>('A' + k)
      << "\": " << MatrixJson(m.Matrices[k]);
  }
  j << "},\n";
  j << " \"result_matrix\": \"" << static_cast<char>('A' + b.ResultMatrix) << "\",\n";
  j << " \"flags\": " << ListJson(b.Flags, [](int f) { return std::to_string(f); }) << ",\n";
  j << " \"prefix\": " << b.PrefixState << ", \"entry_state\": \"" << EntryStateName(b.EntryState)
    << "\", \"display_mode\": \"" << DisplayModeName(b.DisplayMode)
    << "\", \"digits\": " << b.DisplayDigits << ", \"angle\": \"" << AngleName(b.AngleMode)
    << "\", \"user\": " << (b.UserMode ? "true" : "false")
    << ", \"program_mode\": " << (m.Work.ProgramMode ? "true" : "false") << ",\n";
  j << " \"line\": " << b.CurrentLine << ", \"steps\": " << b.StepCount << ", \"program\": "
    << ListJson(m.Program.steps, [](std::int32_t c) { return std::to_string(c); }) << ",\n";
  j << " \"annunciators\": " << AnnunciatorsJson(m) << ",\n";
  j << " \"settings\": {\"separator_swap\": " << b.SeparatorSwap
    << ", \"brightness\": " << b.BrightnessOffset << ", \"stack_window\": " << b.StackWindowShown
    << ", \"layout\": " << b.LayoutIndex << ", \"colours\": "
    << ListJson(b.DisplayColours, [](std::int32_t c) { return std::to_string(c); }) << "},\n";
  // Each optional member ends with its own comma. The clipboard member after them is written in
  // every case and has none, which keeps the commas right whichever are left out.
  if (screen) {
    j << " \"screen\": {\"size\": \"" << screen->width << "x" << screen->height
      << "\", \"class\": \"" << ScreenClassName(screen->screenClass)
      << "\", \"scale\": " << screen->scale << ", \"layout\": " << m.Work.LayoutType << "},\n";
  }
  if (message) {
    j << " \"message\": {\"text\": " << Quoted(message->text)
      << ", \"meaning\": " << Quoted(message->meaning) << "},\n";
  }
  j << " \"clipboard\": " << (clipboard ? Quoted(*clipboard) : "null") << "}";
  return j.str();
}

}  // namespace quillix
