/*
 * Holds the announced functions in one table; Pictures loads the module on first need, and its
 * announcement fills the table through LinkPictures.
 */
#include "shell/software/picture_access.h"

#include <mutex>

#include "shell/module_files.h"

namespace quillix {
namespace {

constexpr char kPicturesModule[] = "quillix_pictures.so";

// Constant-initialised: an announcement may run among the static initialisers, and a later
// initialisation here would wipe it.
constinit PictureFunctions g_pictures = {};
std::mutex g_loading;

}  // namespace

// Takes no lock: Pictures holds g_loading while it loads the module, and this call comes from
// inside that load.
void LinkPictures(const PictureFunctions& functions) {
  g_pictures = functions;
}

const PictureFunctions* Pictures(std::string& error) {
  const std::lock_guard<std::mutex> lock(g_loading);
  if (g_pictures.writeScreenshot != nullptr) return &g_pictures;
  // Loading runs the module's announcement.
  if (OpenModule(kPicturesModule, error) == nullptr) return nullptr;
  if (g_pictures.writeScreenshot != nullptr) return &g_pictures;
  error = std::string(kPicturesModule) + " did not announce its pictures";
  return nullptr;
}

}  // namespace quillix
