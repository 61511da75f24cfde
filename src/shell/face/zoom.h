#pragma once

// How large the face may be shown: the one pair of zoom bounds of every
// shell, and the steps the zoom keys take. A zoom is window pixels per screen
// pixel of the emulated handheld.

#include <algorithm>
#include <cmath>

namespace quillix {

inline constexpr double kSmallestZoom = 0.5;
// Bounds the memory a face of any window size may take.
inline constexpr double kLargestZoom = 8.0;
inline constexpr double kZoomStep = 0.25;

inline double ClampZoom(double zoom) {
  return std::clamp(zoom, kSmallestZoom, kLargestZoom);
}

// Below one window pixel per face unit the labels can no longer be read.
inline double SmallestReadableZoom(int scale) {
  return ClampZoom(scale > 0 ? 1.0 / scale : 1.0);
}

// The next zoom step up or down from `zoom`, within the bounds.
inline double ZoomStepUp(double zoom) {
  return ClampZoom(std::floor(zoom / kZoomStep + 1e-9) * kZoomStep + kZoomStep);
}
inline double ZoomStepDown(double zoom) {
  return ClampZoom(std::ceil(zoom / kZoomStep - 1e-9) * kZoomStep - kZoomStep);
}

}  // namespace quillix
