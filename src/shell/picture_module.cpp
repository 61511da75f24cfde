/*
 * Asks LinkedPictures() before and after one attempt to load the module, so a program that links
 * the code never opens it.
 */
#include "shell/picture_module.h"

#include <mutex>

#include "shell/module_files.h"

namespace quillix {
namespace {

constexpr char kPicturesModule[] = "quillix_pictures.so";

}  // namespace

const PictureFunctions* Pictures(std::string& error) {
  // Held through the load, so a second thread waits and then finds the functions announced.
  static std::mutex loading;
  const std::lock_guard<std::mutex> lock(loading);
  if (const PictureFunctions* linked = LinkedPictures()) return linked;
  // Loading the module runs its announcement.
  if (OpenModule(kPicturesModule, error) == nullptr) return nullptr;
  if (const PictureFunctions* linked = LinkedPictures()) return linked;
  error = std::string(kPicturesModule) + " did not announce its functions";
  return nullptr;
}

}  // namespace quillix
