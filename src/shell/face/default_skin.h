#pragma once

// The pictures of the default skin, painted by our own code from the key
// table and the key rectangles at the resolution of the canvas they are
// shown on, so the face stays sharp at any zoom. A user skin may replace any
// of them by id.

#include <string_view>

#include "core/state.h"
#include "shell/face/canvas.h"

namespace quillix {

// What is printed on and around a key, as a person reads it.
struct FaceLabels {
  std::string_view primary;
  std::string_view f;
  std::string_view g;
};
FaceLabels FaceLabelsOf(KeyCellId cell);

// The face of a layout, width and height in screen pixels; layout 3 gets
// the picture of layout 2, which it shows turned.
Picture PaintDefaultFace(Canvas& c, int layout, int scale);
// The background of the window screens of a layout.
Picture PaintDefaultBackground(Canvas& c, int layout, int scale);
// The pressed look of a key of a layout, pure red around its rounded
// corners; turned layouts get the picture of layout 2.
Picture PaintDefaultKeyImage(Canvas& c, int layout, KeyCellId cell, int scale);

}  // namespace quillix
