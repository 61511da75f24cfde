#pragma once

// The application's icon, drawn by code so that the window needs no image
// file: a dark calculator body with its display and three rows of keys, one
// gold and one blue. data/quillix.svg is the same picture for the desktop's
// menus.

#include <cstdint>
#include <vector>

namespace quillix {

// size x size pixels, row by row, each 0xAARRGGBB; transparent outside the
// body. Sizes below 16 are drawn at 16.
std::vector<std::uint32_t> AppIconPixels(int size);

}  // namespace quillix
