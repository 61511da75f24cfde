#pragma once

// The window's client area as a PNG file, rendered without a display.

#include <string>

#include "core/state.h"
#include "shell/face/face_view.h"

namespace quillix {

// Lays the face out for m's layout, paints it at the zoom and writes it;
// false with the reason when the fonts or the file fail.
bool WriteScreenshot(MachineState& m, const Screen& screen, double zoom, UserSkin skin,
                     const std::string& path, std::string& error);

}  // namespace quillix
