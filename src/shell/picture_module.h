#pragma once

// Loads the picture code for a program that does not link it: the module
// beside the program (shell/module_files.h says where), opened the first
// time a screenshot or a user's skin asks for it, so that a batch run
// without them never loads FreeType, libpng or the compression libraries.

#include <string>

#include "shell/face/picture_code.h"

namespace quillix {

// The picture functions, loading the module first when nothing announced
// them yet; null with the reason when it cannot be loaded.
const PictureFunctions* Pictures(std::string& error);

}  // namespace quillix
