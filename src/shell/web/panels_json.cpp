/*
 * Builds one JSON text by joining strings from what a Session reports. Small helpers each give a
 * complete JSON value, and PanelsJson sets them into the outer object. Text from the session
 * passes through Quoted, so quotes and backslashes in it cannot break the syntax. The tape's part
 * comes from the caller's cache and is rebuilt only when the session's tape version differs; the
 * rest is made anew on every call.
 */
#include "shell/web/panels_json.h"

#include <cstdio>

#include "shell/session.h"

namespace quillix {
namespace {

// A JSON string; control characters (which no panel text holds) are left
// out.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as negative
    // and be dropped.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string Bool(bool b) {
  return b ? "true" : "false";
}

std::string StackJson(const std::vector<StackLine>& lines) {
  std::string out = "[";
  for (const StackLine& line : lines) {
    // Anything longer than the opening bracket means an element is already there, so a comma goes
    // first; no lines give [].
    if (out.size() > 1) out += ",";
    out += "{\"label\":" + Quoted(line.label) + ",\"text\":" + Quoted(line.text) + "}";
  }
  return out + "]";
}

std::string MatricesJson(Session& session) {
  std::string out = "[";
  for (int k = 0; k < kMatrixCount; ++k) {
    const std::vector<std::vector<std::string>> rows = session.MatrixCells(k);
    // Empty matrices are skipped, so a place in the array is not the matrix's number; index
    // carries that. With only B filled, the single element has index 1.
    if (rows.empty()) continue;
    if (out.size() > 1) out += ",";
    out += "{\"index\":" + std::to_string(k) + ",\"name\":\"" + static_cast<char>('A' + k) +
           "\",\"rows\":[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      out += r ? ",[" : "[";
      for (std::size_t c = 0; c < rows[r].size(); ++c) out += (c ? "," : "") + Quoted(rows[r][c]);
      out += "]";
    }
    out += "]}";
  }
  return out + "]";
}

std::string TapeJson(const std::vector<TapeEntry>& tape) {
  std::string out = "[";
  for (const TapeEntry& e : tape) {
    if (out.size() > 1) out += ",";
    out += "{\"keys\":" + Quoted(e.keys) + ",\"result\":" + Quoted(e.result) +
           ",\"recall\":" + Bool(!e.value.empty()) + "}";
  }
  return out + "]";
}

std::string SettingsJson(const FaceSettings& s) {
  std::string colours = "[";
  for (std::int32_t c : s.colours) {
    if (colours.size() > 1) colours += ",";
    // 0xBBGGRR as the page's "#rrggbb".
    char hex[16];
    // The lowest byte is red and goes first: 0x3366CC becomes "#cc6633".
    std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x\"", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    colours += hex;
  }
  colours += "]";
  return "{\"decimalComma\":" + Bool(s.decimalComma) + ",\"stackWindow\":" + Bool(s.stackWindow) +
         ",\"brightness\":" + std::to_string(s.brightness) +
         ",\"layout\":" + std::to_string(s.layout) + ",\"canTurn\":" + Bool(s.canTurn) +
         ",\"colours\":" + colours + "}";
}

}  // namespace

std::string PanelsJson(Session& session, TapeJsonCache& cache) {
  // The version is read before the entries, so the cache is never marked newer than the rows it
  // holds.
  if (const std::uint64_t version = session.TapeVersion(); version != cache.version) {
    cache.version = version;
    cache.json = TapeJson(session.TapeEntries());
  }
  const std::optional<MessageInWords> message = session.MessageLine();
  const std::string messageJson = message ? "{\"text\":" + Quoted(message->text) +
                                                ",\"meaning\":" + Quoted(message->meaning) + "}"
                                          : "null";
  return "{\"stack\":" + StackJson(session.StackLines()) +
         ",\"registers\":" + StackJson(session.RegisterLines()) +
         ",\"matrices\":" + MatricesJson(session) + ",\"tape\":" + cache.json +
         ",\"message\":" + messageJson + ",\"settings\":" + SettingsJson(session.Settings()) +
         ",\"canUndo\":" + Bool(session.CanUndo()) + ",\"canRedo\":" + Bool(session.CanRedo()) +
         "}";
}

}  // namespace quillix
