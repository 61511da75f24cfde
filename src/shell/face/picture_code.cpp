#include "shell/face/picture_code.h"

#include <atomic>

namespace quillix {
namespace {

constinit PictureFunctions g_pictures = {};
// Set after the functions: whoever sees it set sees them.
std::atomic<bool> g_linked{false};

}  // namespace

void LinkPictures(const PictureFunctions& functions) {
  g_pictures = functions;
  g_linked.store(true, std::memory_order_release);
}

const PictureFunctions* LinkedPictures() {
  return g_linked.load(std::memory_order_acquire) ? &g_pictures : nullptr;
}

}  // namespace quillix
