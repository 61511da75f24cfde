#pragma once

// What the page's panels show, as one JSON object for web/app.js: the stack in view, the tape,
// the message line, the settings and whether undo and redo can be done.

#include <cstdint>
#include <string>

namespace quillix {

class Session;

// The tape's rows are made again only when the tape changed since the
// cache was filled.
struct TapeJsonCache {
  std::uint64_t version = ~std::uint64_t{0};
  std::string json;
};

std::string PanelsJson(Session& session, TapeJsonCache& cache);

}  // namespace quillix
